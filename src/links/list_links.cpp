/*
 * Reads ids, copied links and a look-up address from the rows of a report list, with fileOf
 * supplying each row's file fields.
 */
#include "links/list_links.h"

#include "foundation/report_list/report_list.h"

namespace torvane {

std::optional<qint32> RowId(const ReportList& list, int row) {
    // The flag is needed because toInt also returns 0 on failure, which would look like id 0.
    bool ok = false;
    const qint32 id = list.caption(row).toInt(&ok);
    if (!ok) return std::nullopt;
    return id;
}

CopiedLinks CopySelectedLinks(const ReportList& list, CopyForm form, const RowFile& fileOf) {
    QList<std::optional<FileLinkFields>> rows;
    for (int row : list.selectedRows()) rows << fileOf(row);
    return CopyLinks(rows, form);
}

std::optional<QString> SelectedLookupAddress(const ReportList& list, const LookupSite& site, const RowFile& fileOf) {
    const QList<int> rows = list.selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    // Only the first selected row counts; if it has no file fields, the others are not tried.
    const std::optional<FileLinkFields> file = fileOf(rows.first());
    if (!file) return std::nullopt;
    return WebLookupAddress(site, file->size, file->md4);
}

}  // namespace torvane
