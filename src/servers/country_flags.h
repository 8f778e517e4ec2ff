#pragma once
// The flag picture `countryicons` and drawing a server's country with it. The picture
// is assembled when the program is built (tools/countryicons) and compiled in.

#include "servers/flag_cells.h"

#include <QImage>
#include <QStringList>

class QPainter;

namespace torvane {

// The whole picture, 209 x 377, 24 bits per pixel. Loaded once.
const QImage& CountryIcons();

// Copies the country's cell, scaled to `target`. False, drawing nothing, for a text
// without a flag: the list shows the text instead.
bool DrawCountryFlag(QPainter& painter, const QRect& target, const QString& country);

// The console lines for a country text without a flag, added each time such a cell
// is drawn: the complaint, then the row's "Address" cell.
QStringList FlagNotFoundLines(const QString& country, const QString& addressCell);

}  // namespace torvane
