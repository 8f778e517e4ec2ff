#include "ui/list_row_delegate.h"

#include <QFontMetrics>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace torvane {

int ListRowDelegate::rowHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    // The underscore's own outline says how far below the baseline it reaches;
    // the font's descent does not always cover it. One pixel above and below
    // keeps it off the grid lines and the selection's edge.
    const QRawFont raw = QRawFont::fromFont(font);
    int below = metrics.descent();
    if (raw.isValid()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("_"));
        if (!glyphs.isEmpty()) {
            const QRectF box = raw.boundingRect(glyphs.first());
            below = std::max(below, int(std::ceil(box.bottom())));
        }
    }
    return metrics.ascent() + below + 2;
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), rowHeight(option.font)));
    return size;
}

}  // namespace torvane
