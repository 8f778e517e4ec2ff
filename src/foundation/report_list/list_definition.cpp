/*
 * Turns a ListDefinition into a ReportList: the constructor takes captions and widths, and the
 * setters then add the sort style, the filter columns and each column's cell order by index.
 */
#include "foundation/report_list/list_definition.h"

namespace torvane {

ReportList* MakeReportList(const ListDefinition& definition, QObject* parent) {
    QList<ReportList::Column> columns;
    for (const ListColumn& c : definition.columns) columns.append({c.caption, c.width});
    auto* list = new ReportList(definition.name, columns, parent);
    list->setSortStyle(definition.style);
    list->setFilterColumns(definition.filterColumns);
    for (int i = 0; i < definition.columns.size(); ++i)
        list->setColumnOrder(i, cellOrderFor(definition.columns[i].sort));
    return list;
}

}  // namespace torvane
