/*
 * Paints six small icons in code, once, and hands them out by index or by name. A name is turned
 * into an index, the index picks the image, and drawing scales that image to the cell. The list of
 * names and the list of drawing functions must keep the same order, as only the shared index ties
 * a name to its picture.
 */
#include "servers/network_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>

namespace torvane {

namespace {

// A new QImage has uninitialised pixels, so the fill is needed to make everything outside the
// drawn shape transparent.
QImage blank() {
    QImage image(NetworkIconSize, NetworkIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPen stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Direct Connect: a white lightning bolt on a blue disc.
void drawDirectConnect(QPainter& p) {
    p.setPen(QPen(QColor(16, 60, 140), 1));
    p.setBrush(QColor(40, 110, 220));
    // The half-pixel inset keeps the one-pixel outline inside the image: its centre runs from 0.5
    // to 15.5, its edges from 0 to 16.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{9, 2}, {4, 9}, {7.5, 9}, {6, 14}, {12, 6.5}, {8.5, 6.5}, {10, 2}}));
}

// Open Napster: a white "N" on a dark green square.
void drawOpenNapster(QPainter& p) {
    p.setPen(QPen(QColor(10, 70, 30), 1));
    p.setBrush(QColor(30, 130, 60));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(stroke(Qt::white, 2));
    p.drawPolyline(QPolygonF({{4.5, 12}, {4.5, 4}, {11.5, 12}, {11.5, 4}}));
}

// Donkey: a brown head with two long ears and a pale muzzle.
void drawDonkey(QPainter& p) {
    const QColor brown(120, 80, 45);
    p.setPen(QPen(QColor(70, 45, 20), 1));
    p.setBrush(brown);
    // The ears come first so that the head, drawn over them, covers their inner corners.
    p.drawPolygon(QPolygonF({{3, 8}, {2.5, 0.5}, {6.5, 6}}));
    p.drawPolygon(QPolygonF({{13, 8}, {13.5, 0.5}, {9.5, 6}}));
    p.drawEllipse(QRectF(3, 5, 10, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 205, 170));
    p.drawEllipse(QRectF(5, 10.5, 6, 4.5));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(5.5, 8, 1.5, 1.5));
    p.drawRect(QRectF(9, 8, 1.5, 1.5));
}

// Soulseek: a white ring around a dot on a purple disc.
void drawSoulseek(QPainter& p) {
    p.setPen(QPen(QColor(70, 20, 100), 1));
    p.setBrush(QColor(130, 50, 180));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(stroke(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, 8, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
}

// OpenFT: a white plus on a teal diamond.
void drawOpenFt(QPainter& p) {
    p.setPen(QPen(QColor(0, 90, 90), 1));
    p.setBrush(QColor(0, 160, 160));
    p.drawPolygon(QPolygonF({{8, 0.5}, {15.5, 8}, {8, 15.5}, {0.5, 8}}));
    p.setPen(stroke(Qt::white, 2));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
    p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
}

// LimeWire: a dark green "L" on a lime disc.
void drawLimeWire(QPainter& p) {
    p.setPen(QPen(QColor(60, 120, 0), 1));
    p.setBrush(QColor(150, 220, 30));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(stroke(QColor(20, 70, 0), 2.2));
    // A polyline is only stroked, so the lime brush still set does not fill the letter.
    p.drawPolyline(QPolygonF({{6, 3.5}, {6, 11.5}, {11, 11.5}}));
}

std::array<QImage, NetworkIconCount> makeIcons() {
    using Draw = void (*)(QPainter&);
    // A missing entry would be a null pointer, which the loop in this function would call.
    const Draw draws[NetworkIconCount] = {drawDirectConnect, drawOpenNapster, drawDonkey,
                                          drawSoulseek,      drawOpenFt,      drawLimeWire};
    std::array<QImage, NetworkIconCount> icons;
    for (int i = 0; i < NetworkIconCount; ++i) {
        icons[i] = blank();
        // Declared inside the loop so that painting on each image has ended before the array is
        // returned.
        QPainter p(&icons[i]);
        p.setRenderHint(QPainter::Antialiasing);
        draws[i](p);
    }
    return icons;
}

}  // namespace

int NetworkIconIndex(const QString& name) {
    static const char* const names[NetworkIconCount] = {"Direct Connect", "Open Napster", "Donkey",
                                                         "Soulseek",       "OpenFT",       "LimeWire"};
    for (int i = 0; i < NetworkIconCount; ++i)
        if (name == QLatin1String(names[i])) return i;
    return -1;
}

QImage NetworkIcon(int index) {
    // Painted on the first call and kept; callers get a QImage that shares its pixels until one
    // side changes them.
    static const std::array<QImage, NetworkIconCount> icons = makeIcons();
    if (index < 0 || index >= NetworkIconCount) return {};
    return icons[index];
}

QImage NetworkIconFor(const QString& name) { return NetworkIcon(NetworkIconIndex(name)); }

}  // namespace torvane

namespace torvane {

void DrawNetworkIcon(QPainter& painter, const QRect& cell, const QString& name) {
    const QImage icon = NetworkIconFor(name);
    if (icon.isNull()) return;
    // The smaller side decides: a cell of 60 by 20 gets an icon of 20 by 20.
    const QImage fit = icon.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(cell.center() - QPoint(fit.width() / 2, fit.height() / 2), fit);
}

}  // namespace torvane
