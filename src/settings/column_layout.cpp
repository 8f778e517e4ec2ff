/*
 * Converts a list's column widths, order and sort between typed values and comma-separated text.
 * Each parser goes through one strict number reader and then applies its own checks, giving either
 * a complete value or std::nullopt, never a partial one.
 */
#include "settings/column_layout.h"

#include <QStringList>

namespace torvane {

namespace {

// Comma-separated plain decimal numbers from 0 to `maximum`, blanks around each allowed.
std::optional<QList<int>> numbers(const QString& text, int maximum) {
    QList<int> out;
    for (const QString& part : text.split(u',')) {
        const QString digits = part.trimmed();
        // Nine digits at most, up to 999999999, keep toInt() within an int. An empty part, as in
        // "30,,80", rejects the whole list.
        if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
        for (QChar c : digits)
            if (c < u'0' || c > u'9') return std::nullopt;
        const int n = digits.toInt();
        if (n > maximum) return std::nullopt;
        out << n;
    }
    return out;
}

}  // namespace

QString FormatColumnNumbers(const QList<int>& list) {
    QStringList parts;
    for (int n : list) parts << QString::number(n);
    return parts.join(u',');
}

std::optional<QList<int>> ParseColumnWidths(const QString& text, int count) {
    const auto widths = numbers(text, MaxColumnWidth);
    if (!widths || widths->size() != count) return std::nullopt;
    return widths;
}

std::optional<QList<int>> ParseColumnOrder(const QString& text, int count) {
    if (count <= 0) return std::nullopt;
    const auto order = numbers(text, count - 1);
    if (!order || order->size() != count) return std::nullopt;
    QList<bool> seen(count, false);
    for (int column : *order) {
        // The range is checked already, so `column` is a valid index, and `count` values without a
        // repeat must cover all columns. With count 4, "0,3,3,1" fails at the second 3.
        if (seen[column]) return std::nullopt;
        seen[column] = true;
    }
    return order;
}

QString FormatColumnSort(const ColumnSort& sort) {
    return QString::number(sort.column) + (sort.descending ? QStringLiteral(",desc") : QStringLiteral(",asc"));
}

std::optional<ColumnSort> ParseColumnSort(const QString& text, int count) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 2 || count <= 0) return std::nullopt;
    // parts[0] holds no comma, so success means exactly one number and first() is valid.
    const auto column = numbers(parts[0], count - 1);
    if (!column) return std::nullopt;
    const QString direction = parts[1].trimmed();
    if (direction != QLatin1String("asc") && direction != QLatin1String("desc")) return std::nullopt;
    return ColumnSort{column->first(), direction == QLatin1String("desc")};
}

}  // namespace torvane
