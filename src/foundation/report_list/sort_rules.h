#pragma once
// How a list column sorts when its header is clicked: the comparisons of the plain report
// lists and the built-in comparison of the two owner-drawn lists. All of them follow the
// user's locale (QLocale's default) for decimal separators, dates and collation.

#include "foundation/report_list/cell_order.h"

#include <QString>

namespace torvane {

class ReportList;

enum class SortRule {
    None,     // clicking the header does nothing
    Text,     // CompareCellText: locale-aware, case-sensitive
    Size,     // CompareCellSize: numbers with an optional KB/MB/GB/TB unit
    BuiltIn,  // the owner-drawn lists' own comparison (sizes, dates, numbers, text)
};

// Each gives negative, zero or positive; descending swaps the operands.
int CompareCellText(const QString& a, const QString& b, bool descending = false);
int CompareCellSize(const QString& a, const QString& b, bool descending = false);
int CompareOwnerDrawn(const QString& a, const QString& b, bool descending = false);

// The same on two rows of a list (column 0 is the caption).
int CompareCellText(const ReportList& list, int row1, int row2, int column, bool descending);
int CompareCellSize(const ReportList& list, int row1, int row2, int column, bool descending);

// The value CompareCellSize reads from a cell: "1.5 MB" is 1572864, "80 %" is 80. A text
// that is no number reads as 0.
double CellSizeValue(const QString& text);

// The collator of the user's locale, case-sensitive; rebuilt when the locale changes.
const QCollator& LocaleCollator();

CellOrder cellOrderFor(SortRule rule);

}  // namespace torvane
