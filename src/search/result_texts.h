#pragma once
// The cells of the result list as functions of a record, so the list model formats them
// when they are painted or sorted, and every rule is testable without a list.

#include "search/result_table.h"

#include <QString>

namespace torvane {

class NetworkTable;

// The columns of the result list, in order.
namespace result_column {
enum : int { Id, Network, Filename, Filesize, Availability, Mediatype, Count };
}

// The value of the last tag named exactly "availability" whose value reads as a whole
// number; 0 when there is none.
qint64 ResultAvailability(const result_info& result);

// The file name shown: the first name; its MD4 hex when that name is blank; "unknown"
// when the core gave no name.
QString ResultFileName(const result_info& result);

struct ResultTextOptions {
    const NetworkTable* networks = nullptr;  // none: the Network cell stays empty
    bool sizeInBytes = false;
};

QString ResultCellText(const result_info& result, int column, const ResultTextOptions& options);

// The result header over the list of the selected search.
QString ResultsHeaderText(int rows);
// The console and status line of a download started from the list.
QString DownloadingText(const result_info& result);

}  // namespace torvane
