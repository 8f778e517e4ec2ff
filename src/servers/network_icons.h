#pragma once
// The six network icons (16 x 16) the server and download lists draw in the Network
// column when icons are preferred to names. A network's icon is chosen by its name,
// compared exactly; other networks have none.

#include <QImage>
#include <QString>

class QPainter;
class QRect;

namespace torvane {

constexpr int NetworkIconCount = 6;
constexpr int NetworkIconSize = 16;

// 0 "Direct Connect", 1 "Open Napster", 2 "Donkey", 3 "Soulseek", 4 "OpenFT",
// 5 "LimeWire"; -1 for any other name.
int NetworkIconIndex(const QString& name);
// The icon at an index (a null image outside 0..5).
QImage NetworkIcon(int index);
// The icon for the name shown in a Network cell; a null image when it has none.
QImage NetworkIconFor(const QString& name);
// Draws that icon into a cell, as large as fits without distortion, centred; nothing for
// a name without an icon.
void DrawNetworkIcon(QPainter& painter, const QRect& cell, const QString& name);

}  // namespace torvane
