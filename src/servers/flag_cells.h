#pragma once
// Where each country text finds its flag in the flag picture `countryicons`: a grid of
// 19 x 13 pixel cells, 11 columns by 29 rows. Column 0 holds the row labels and row 0
// the column labels, except the two cells for texts without a flag: (0, 0) "???" for a
// look-up still pending and (0, 1) "NA" for a server whose country is not known.

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <span>

namespace torvane {

constexpr int FlagCellWidth = 19;
constexpr int FlagCellHeight = 13;
constexpr int FlagColumns = 11;
constexpr int FlagRows = 29;
constexpr int CountryIconsWidth = FlagCellWidth * FlagColumns;    // 209
constexpr int CountryIconsHeight = FlagCellHeight * FlagRows;     // 377

constexpr QPoint PendingCell{0, 0};  // "???"
constexpr QPoint UnknownCell{0, 1};  // "NA"

struct FlagCellEntry {
    const char* text;  // as the whois chain reports it, in upper case
    int column;
    int row;
};

// Every text with a cell of its own, in table order. Some cells serve two countries;
// the first text of such a pair is the one whose flag the cell shows.
std::span<const FlagCellEntry> FlagCellTable();

// The cell (column, row) for a country text, compared in upper case; none for a text
// that has no flag (the list then shows the text itself).
std::optional<QPoint> FlagCellOf(const QString& country);

// The pixel rectangle of a cell in the picture.
constexpr QRect FlagCellRect(QPoint cell) {
    return QRect(cell.x() * FlagCellWidth, cell.y() * FlagCellHeight, FlagCellWidth, FlagCellHeight);
}

// The pixel rectangle of a country's cell; none for a text without a flag.
std::optional<QRect> FlagCell(const QString& country);

}  // namespace torvane
