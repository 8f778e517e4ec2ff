/*
 * Maps a country text to a grid cell by a linear search through a constant table, then to the
 * pixel rectangle of its flag.
 */
#include "servers/flag_cells.h"

#include <array>

namespace torvane {

namespace {

// Each entry is text, column, row: PT at (3, 1) gives the rectangle at x 57, y 13. The array size
// must match the rows, since a larger one would leave entries with a null text.
constexpr std::array<FlagCellEntry, 38> Table{{
    {"US", 1, 1},  {"PT", 3, 1},  {"PL", 4, 1},   {"NL", 5, 1},   {"JP", 6, 1},  {"AU", 7, 1},
    {"IT", 8, 1},  {"IL", 9, 1},  {"GR", 3, 2},   {"GB", 4, 2},   {"DE", 5, 2},  {"FR", 6, 2},
    {"EE", 7, 2},  {"DK", 8, 2},  {"CY", 8, 2},   {"CN", 1, 3},   {"CA", 3, 3},  {"AT", 6, 3},
    {"LV", 6, 3},  {"MT", 5, 5},  {"BE", 9, 5},   {"NO", 7, 6},   {"FI", 3, 10}, {"AOL", 9, 11},
    {"DTAG", 10, 12}, {"KR", 8, 15}, {"LT", 7, 16}, {"SI", 7, 21}, {"RU", 7, 21}, {"ES", 5, 23},
    {"SE", 2, 24}, {"TW", 5, 24}, {"CH", 3, 24},  {"TR", 4, 25},  {"UA", 9, 25}, {"NONE", 0, 1},
    {"", 0, 1},    {"REQUEST", 0, 0},
}};

}  // namespace

std::span<const FlagCellEntry> FlagCellTable() {
    return Table;
}

std::optional<QPoint> FlagCellOf(const QString& country) {
    // Lower-case input such as "pt" matches too.
    const QString key = country.toUpper();
    for (const FlagCellEntry& entry : Table)
        if (key == QLatin1String(entry.text)) return QPoint(entry.column, entry.row);
    return std::nullopt;
}

std::optional<QRect> FlagCell(const QString& country) {
    if (const auto cell = FlagCellOf(country)) return FlagCellRect(*cell);
    return std::nullopt;
}

}  // namespace torvane
