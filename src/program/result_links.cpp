/*
 * Builds a function that goes from a row to its ID, then to the result with that ID, afresh at
 * each call.
 */
#include "program/result_links.h"

#include "foundation/report_list/report_list.h"
#include "search/result_table.h"

namespace torvane {

RowFile ResultFileOfRow(const ResultTable& results, const ReportList& list) {
    // Both objects are captured by reference, so they must outlive the returned function.
    return [&results, &list](int row) -> std::optional<FileLinkFields> {
        const std::optional<qint32> id = RowId(list, row);
        if (!id) return std::nullopt;
        const result_info* r = results.find(*id);
        if (!r) return std::nullopt;
        return FileLinkFields{r->names.value(0), r->size, r->md4};
    };
}

}  // namespace torvane
