#pragma once
// A list's column layout as config.ini keeps it, one text setting per part:
//   [columns]
//   dllist.widths=30,60,120,80     each column's width in pixels, in column order
//   dllist.order=0,3,1,2           the column shown at each place, left to right
//   dllist.sort=3,desc             the sort column and direction (asc or desc)
// A value that does not fit the list (wrong count, not numbers, not an order of all the
// columns, a column out of range) is not used: the list keeps its own layout.

#include "settings/settings.h"

#include <QList>
#include <QString>
#include <optional>

namespace torvane {

struct ColumnLayoutKeys {
    SettingKey<QString> widths;
    SettingKey<QString> order;
    SettingKey<QString> sort;
};

// The lists that keep their layouts.
inline constexpr ColumnLayoutKeys DlListColumns{S::dllist_widths, S::dllist_order, S::dllist_sort};
inline constexpr ColumnLayoutKeys ServerListColumns{S::serverlist_widths, S::serverlist_order, S::serverlist_sort};

struct ColumnSort {
    int column = -1;
    bool descending = false;
    bool operator==(const ColumnSort&) const = default;
};

QString FormatColumnNumbers(const QList<int>& numbers);
// Exactly `count` widths from 0 to MaxColumnWidth.
std::optional<QList<int>> ParseColumnWidths(const QString& text, int count);
// Each of the columns 0 .. count-1 exactly once.
std::optional<QList<int>> ParseColumnOrder(const QString& text, int count);

QString FormatColumnSort(const ColumnSort& sort);
// "column,asc" or "column,desc" with 0 <= column < count.
std::optional<ColumnSort> ParseColumnSort(const QString& text, int count);

inline constexpr int MaxColumnWidth = 10000;

}  // namespace torvane
