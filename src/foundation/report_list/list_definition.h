#pragma once
// A report list described as data: its name, its columns with captions, widths and sort
// rules, and how header clicks sort. Each subsystem describes the lists it fills and
// makes them from here, so every list is built the same way.

#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"

#include <QList>
#include <QObject>
#include <QString>

namespace torvane {

// A column as the window shows it: caption, width (FillWidth takes the rest) and sort rule.
struct ListColumn {
    QString caption;
    int width;
    SortRule sort = SortRule::None;
};

constexpr int FillWidth = -1;

struct ListDefinition {
    QString name;  // the control's name, e.g. "dllist"
    QList<ListColumn> columns;
    ReportList::SortStyle style = ReportList::SortStyle::FlagPerColumn;
    // The columns the quick filter reads (all when empty): see ReportList::setFilterColumns.
    QList<int> filterColumns = {};
};

// A list with the definition's columns, sort rules and sort style, owned by `parent`.
ReportList* MakeReportList(const ListDefinition& definition, QObject* parent);

}  // namespace torvane
