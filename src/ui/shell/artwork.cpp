/*
 * Draws the program's pictures in code instead of loading image files. Toolbar pictures are
 * painted with fixed coordinates on a 32 x 32 transparent pixmap, with two helpers for the plates
 * and arrows that several of them share. Tray pictures come from DrawTrayIcon, one per size, and
 * one of them also stands in for the program icon when the theme has none. The about picture is a
 * gradient with three lines of text. Painter state carries over from one step to the next, so the
 * order of pen, brush and font changes matters.
 */
#include "ui/shell/artwork.h"

#include "supervisor/tray_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace torvane {

namespace {

QPixmap blank(int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    return pm;
}

// Leaves its own pen and gradient set in the painter; a caller that goes on drawing has to set
// both again.
void roundPlate(QPainter& p, const QRectF& r, const QColor& colour) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(1, colour.darker(120));
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
}

void arrow(QPainter& p, QPointF tip, bool down, const QColor& colour) {
    // Since y grows downwards, d = -1 puts the body above the tip. For a downward tip at (16, 22)
    // the head's base is at y = 14 and the shaft ends at y = 5; for an upward tip at (16, 3) they
    // are at 11 and 20.
    const qreal d = down ? -1 : 1;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip.x() - 8, tip.y() + 8 * d);
    path.lineTo(tip.x() - 3, tip.y() + 8 * d);
    path.lineTo(tip.x() - 3, tip.y() + 17 * d);
    path.lineTo(tip.x() + 3, tip.y() + 17 * d);
    path.lineTo(tip.x() + 3, tip.y() + 8 * d);
    path.lineTo(tip.x() + 8, tip.y() + 8 * d);
    path.closeSubpath();
    p.setPen(QPen(colour.darker(170), 1));
    p.setBrush(colour);
    p.drawPath(path);
}

}  // namespace

QIcon toolbarIcon(ToolbarPicture picture) {
    QPixmap pm = blank(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case ToolbarPicture::Servers:
        // The plates start at y = 3, 12.5 and 22 and are 8 high, so the lamps at 7, 16.5 and 26
        // sit on their middle lines.
        for (int i = 0; i < 3; ++i) roundPlate(p, QRectF(5, 3 + i * 9.5, 22, 8), QColor(90, 110, 140));
        p.setBrush(QColor(80, 230, 90));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(22, 7 + i * 9.5), 1.8, 1.8);
        break;
    case ToolbarPicture::Search:
        p.setPen(QPen(QColor(60, 60, 70), 4, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn first, so the rim of the lens covers the end where they meet.
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(QColor(40, 70, 130), 2.5));
        p.setBrush(QColor(170, 210, 250, 200));
        p.drawEllipse(QPointF(13, 13), 9, 9);
        break;
    case ToolbarPicture::Downloads:
        roundPlate(p, QRectF(3, 22, 26, 7), QColor(120, 120, 130));
        // The tip touches the top edge of the plate at y = 22.
        arrow(p, QPointF(16, 22), true, QColor(60, 170, 60));
        break;
    case ToolbarPicture::Uploads:
        roundPlate(p, QRectF(3, 22, 26, 7), QColor(120, 120, 130));
        arrow(p, QPointF(16, 3), false, QColor(220, 120, 40));
        break;
    case ToolbarPicture::Friends:
        // The second figure is drawn over the first: their bodies span x = 3 to 19 and 13 to 29.
        for (int i = 0; i < 2; ++i) {
            const QColor c = i == 0 ? QColor(90, 130, 200) : QColor(200, 120, 80);
            const qreal x = i == 0 ? 11 : 21;
            p.setPen(QPen(c.darker(150), 1));
            p.setBrush(c);
            p.drawEllipse(QPointF(x, 10), 5, 5);
            p.drawRoundedRect(QRectF(x - 8, 17, 16, 12), 6, 6);
        }
        break;
    case ToolbarPicture::Stats:
        p.setPen(QPen(QColor(70, 70, 80), 1.5));
        p.drawLine(4, 28, 29, 28);
        p.drawLine(4, 28, 4, 3);
        for (int i = 0; i < 4; ++i) {
            const int h = QList<int>{8, 16, 11, 21}[i];
            // Top and height both come from h, so each bar ends at y = 27, just above the axis at
            // 28; h = 16 starts at y = 11. A step of 5.5 with a width of 4.5 leaves a gap of 1.
            roundPlate(p, QRectF(7 + i * 5.5, 27 - h, 4.5, h), i % 2 ? QColor(60, 180, 70) : QColor(210, 60, 60));
        }
        break;
    // The braces limit the scope of the path; without them the jump to the next case would skip
    // its initialization, which does not compile.
    case ToolbarPicture::Settings: {
        p.setPen(QPen(QColor(70, 75, 90), 1));
        p.setBrush(QColor(150, 155, 170));
        QPainterPath gear;
        for (int i = 0; i < 16; ++i) {
            const qreal a = i * M_PI / 8;
            // Sixteen points, 22.5 degrees apart, alternate between radius 14 and 10.5, which
            // gives eight teeth.
            const qreal r = (i % 2) ? 10.5 : 14;
            const QPointF pt(16 + r * qCos(a), 16 + r * qSin(a));
            i ? gear.lineTo(pt) : gear.moveTo(pt);
        }
        gear.closeSubpath();
        // A path is filled by the odd-even rule by default, so this inner circle becomes a hole.
        gear.addEllipse(QPointF(16, 16), 4.5, 4.5);
        p.drawPath(gear);
        break;
    }
    case ToolbarPicture::About:
        p.setPen(QPen(QColor(30, 60, 130), 1));
        p.setBrush(QColor(70, 120, 210));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        // Text is drawn with the pen, so it has to change from the blue of the outline.
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(18);
        p.setFont(f);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
    return QIcon(pm);
}

QIcon trayIconPicture(int index) {
    // Every size a tray may ask for, each drawn for itself so none is a blurred copy.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(DrawTrayIcon(index, size)));
    return icon;
}

// The fallback is an ordinary argument, so it is drawn in all six sizes on each call, even when
// the theme has the icon.
QIcon programIcon() {
    // The installed theme icon is rendered from the same cells, so both look alike; the
    // drawn one serves a program run from its build folder.
    return QIcon::fromTheme(QStringLiteral("torvane"), trayIconPicture(ProgramIconIndex));
}

QPixmap aboutPicture(const QString& version, const QString& credits) {
    QPixmap pm(300, 127);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 300, 127);
    g.setColorAt(0, QColor(20, 30, 70));
    g.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(pm.rect(), g);
    QFont title = p.font();
    title.setPixelSize(38);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(230, 235, 255));
    p.drawText(QRect(16, 14, 280, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Torvane"));
    QFont small = p.font();
    small.setPixelSize(11);
    // The font is copied from the painter and still has the title's bold, which has to be switched
    // off here.
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(150, 160, 200));
    p.drawText(QRect(18, 62, 270, 18), Qt::AlignLeft | Qt::AlignVCenter, credits);
    QFont ver = p.font();
    ver.setPixelSize(13);
    ver.setBold(true);
    p.setFont(ver);
    p.setPen(Qt::white);
    // Right-aligned in a box that ends at x = 292, so the version keeps 8 pixels from the edge
    // whatever its length.
    p.drawText(QRect(0, 100, 292, 22), Qt::AlignRight | Qt::AlignVCenter, version);
    return pm;
}

}  // namespace torvane
