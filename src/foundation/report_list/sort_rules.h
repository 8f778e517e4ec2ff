#pragma once
// How a list column sorts when its header is clicked.

#include "foundation/report_list/report_list.h"

namespace torvane {

enum class SortRule {
    None,     // clicking the header does nothing
    Text,     // CompareCellText: locale-aware, case-sensitive
    Size,     // CompareCellSize: numbers with an optional KB/MB/GB/TB unit
    BuiltIn,  // the owner-drawn lists' own comparison (sizes, dates, numbers, text)
};

int CompareCellText(const QString& a, const QString& b);
int CompareCellSize(const QString& a, const QString& b);
int CompareOwnerDrawn(const QString& a, const QString& b);

ReportList::Comparator comparatorFor(SortRule rule);

}  // namespace torvane
