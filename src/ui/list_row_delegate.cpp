#include "ui/list_row_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace torvane {

namespace {

// Enough for every cell of a few full-screen lists, a few MB at most.
constexpr int CachedTexts = 8'000;

// What the style would do with the cell differently from a single line of text.
bool NeedsTheStyle(const QStyleOptionViewItem& opt) {
    return !opt.icon.isNull() || (opt.features & QStyleOptionViewItem::HasCheckIndicator) ||
           (opt.features & QStyleOptionViewItem::WrapText) || opt.text.contains(QChar::LineFeed) ||
           opt.text.contains(QChar::LineSeparator);
}

}  // namespace

ListRowDelegate::ListRowDelegate(QObject* parent) : QStyledItemDelegate(parent), m_texts(CachedTexts) {}

ListRowDelegate::~ListRowDelegate() = default;

int ListRowDelegate::inkBelowBaseline(const QFont& font) {
    // The underscore's own outline says how far below the baseline it reaches; the font's
    // descent does not always cover it.
    const QRawFont raw = QRawFont::fromFont(font);
    int below = QFontMetrics(font).descent();
    if (raw.isValid()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("_"));
        if (!glyphs.isEmpty()) below = std::max(below, int(std::ceil(raw.boundingRect(glyphs.first()).bottom())));
    }
    return below;
}

int ListRowDelegate::rowHeight(const QFont& font) {
    // One pixel above and below keeps the text off the grid lines and the selection's edge.
    return QFontMetrics(font).ascent() + inkBelowBaseline(font) + 2;
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), rowHeight(option.font)));
    return size;
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawCell(painter, opt);
}

const QString& ListRowDelegate::fontKey(const QFont& font) const {
    if (m_fontKey.isEmpty() || !font.isCopyOf(m_keyedFont)) {
        m_keyedFont = font;
        m_fontKey = font.key();
    }
    return m_fontKey;
}

void ListRowDelegate::drawCell(QPainter* painter, const QStyleOptionViewItem& option) const {
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    if (option.text.isEmpty() || NeedsTheStyle(option)) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
        return;
    }
    // Background, selection and focus frame by the style, the text from the cache, placed
    // as the style places it: inside the focus frame's margins, aligned, elided to fit.
    QStyleOptionViewItem panel = option;
    panel.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, option.widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0) return;
    const QString key = QString::number(area.width()) + QChar(u'\x1f') + QString::number(int(option.textElideMode)) +
                        QChar(u'\x1f') + fontKey(option.font) + QChar(u'\x1f') + option.text;
    QStaticText* text = m_texts.object(key);
    if (!text) {
        const QFontMetrics metrics(option.font);
        text = new QStaticText(metrics.elidedText(option.text, option.textElideMode, area.width()));
        text->setTextFormat(Qt::PlainText);
        text->setPerformanceHint(QStaticText::AggressiveCaching);
        text->prepare(QTransform(), option.font);
        m_texts.insert(key, text);
    }
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    // The line's ink (ascent and the underscore's depth) is what is centred, so it keeps
    // clear of the row's last pixel line, where the grid line goes.
    auto depth = m_depths.constFind(fontKey(option.font));
    if (depth == m_depths.cend()) depth = m_depths.insert(fontKey(option.font), inkBelowBaseline(option.font));
    const int ascent = QFontMetrics(option.font).ascent();
    const QSize size(int(std::ceil(text->size().width())), ascent + *depth);
    const QRect place = QStyle::alignedRect(option.direction, option.displayAlignment, size, area);
    // A static text is placed by the top of its line box, ascent above the baseline.
    const QPointF topLeft(place.left(), place.top() + ascent - QFontMetricsF(option.font).ascent());
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(
        group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->drawStaticText(topLeft, *text);
    painter->restore();
}

}  // namespace torvane
