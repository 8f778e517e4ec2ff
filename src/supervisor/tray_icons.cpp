#include "supervisor/tray_icons.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace torvane {

namespace {

constexpr int Design = 16;
constexpr int ArrowTop = 2;  // first arrow row of the design

// Columns [first, last] of each arrow row, top to bottom: a shaft, then the head.
struct Span {
    int first;
    int last;
};
constexpr std::array<Span, TrayArrowRows> Arrow{{{6, 9}, {6, 9}, {6, 9}, {6, 9}, {6, 9}, {6, 9},
                                                 {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};

struct Palette {
    QColor border;
    QColor plate;
    QColor arrow;
};

Palette paletteOf(int index) {
    if (index == 0) return {QColor(110, 110, 110), QColor(58, 58, 58), QColor(138, 138, 138)};
    // Icon 1 has the arrow lit: connected, before any band was shown.
    const QColor arrow = index == 1 ? QColor(201, 214, 234) : QColor(111, 143, 191);
    return {QColor(74, 111, 165), QColor(22, 35, 63), arrow};
}

}  // namespace

int TrayFillRows(int index) {
    if (index >= TrayIconCount - 1) return TrayArrowRows;
    return std::max(0, index - 2);
}

QColor TrayFillColour(int index) {
    if (index >= TrayIconCount - 1) return QColor(230, 40, 40);
    // Bands 1 to 11 run from green to amber.
    const int level = std::clamp(TrayFillRows(index), 1, TrayArrowRows - 1);
    const int hue = 120 - (level - 1) * 75 / (TrayArrowRows - 2);
    // Through 8-bit RGB, the precision the pictures hold.
    return QColor(QColor::fromHsv(hue, 220, 235).rgb());
}

QImage DrawTrayIcon(int index, int size) {
    index = std::clamp(index, 0, TrayIconCount - 1);
    const int unit = std::max(1, size / Design);
    QImage design(Design * unit, Design * unit, QImage::Format_ARGB32_Premultiplied);
    design.fill(Qt::transparent);
    {
        QPainter p(&design);
        // Whole design pixels only: no smoothing, so edges stay sharp at every size.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        auto cell = [&](int x, int y, int w, int h, const QColor& c) {
            p.fillRect(x * unit, y * unit, w * unit, h * unit, c);
        };
        const Palette pal = paletteOf(index);
        // The plate, its corner pixels cut for a rounded look.
        cell(1, 0, Design - 2, Design, pal.border);
        cell(0, 1, Design, Design - 2, pal.border);
        cell(1, 1, Design - 2, Design - 2, pal.plate);
        const int filled = TrayFillRows(index);
        const QColor fill = TrayFillColour(index);
        for (int row = 0; row < TrayArrowRows; ++row) {
            const bool lit = row >= TrayArrowRows - filled;
            const Span s = Arrow[size_t(row)];
            cell(s.first, ArrowTop + row, s.last - s.first + 1, 1, lit ? fill : pal.arrow);
        }
    }
    if (design.width() == size) return design;
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (size < Design) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, size, size), design);
    } else {
        const int offset = (size - design.width()) / 2;
        p.drawImage(offset, offset, design);
    }
    return out;
}

}  // namespace torvane
