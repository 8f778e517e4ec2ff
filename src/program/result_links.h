#pragma once
// The link items of the search results and of a friend's files. Both lists show entries
// of the result table: a row's ID is the number of its entry, and a file's link carries
// the entry's first name.

#include "links/list_links.h"

namespace torvane {

class ReportList;
class ResultTable;

// The file of a row: the result table's entry whose number is the row's ID.
RowFile ResultFileOfRow(const ResultTable& results, const ReportList& list);

}  // namespace torvane
