#pragma once
// The pictures of the tray icon: a download arrow on a plate that fills from the bottom
// as the download speed band rises. Drawn on the pixel grid of a 16-pixel design and
// scaled by whole pixels, so every size is as crisp as the smallest.

#include <QColor>
#include <QImage>

namespace torvane {

// 0: not connected; 1: connected, no band shown yet; 2: idle; 3 to 13: one arrow row
// more per band; 14: the top band (or a rate the core reported below zero).
constexpr int TrayIconCount = 15;
// The arrow's rows in the 16-pixel design; icon 14 fills all of them.
constexpr int TrayArrowRows = 12;
// The program's own icon (its windows, its menu entry) is the tray picture of a connected
// program: the lit arrow on the blue plate. data/icons/torvane.svg draws the same cells.
constexpr int ProgramIconIndex = 1;

// Rows of the arrow filled in icon `index` (0 for 0 to 2).
int TrayFillRows(int index);
// The colour of the filled rows of icon `index`; green at the lowest band, amber at the
// highest, red for icon 14.
QColor TrayFillColour(int index);

// The picture of icon `index` (clamped to 0..14), `size` x `size` pixels, with
// transparent corners. Sizes that are multiples of 16 are exact; others round down
// to one and are centred.
QImage DrawTrayIcon(int index, int size);

}  // namespace torvane
