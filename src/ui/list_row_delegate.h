#pragma once
// The cell painter every list starts from: plain text cells in rows tall enough for the
// whole font, drawn from a cache of laid-out texts. The style's row is only as tall as
// the text's line, and fonts such as DejaVu Sans draw the underscore below it, so
// "anna_k" read as "anna k". The style lays every cell's text out afresh on each
// repaint, which made a repaint of a busy list cost 10 ms and more while a big core
// logs in. Lists that draw their own cells (flags, chunk graphs, state colours) derive
// from it and draw their text cells with drawCell.

#include <QCache>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace torvane {

class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListRowDelegate(QObject* parent = nullptr);
    ~ListRowDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of a row that shows every pixel of `font`'s glyphs, underscores included.
    static int rowHeight(const QFont& font);
    // How far below the baseline `font` draws: its descent or its underscore, the deeper.
    static int inkBelowBaseline(const QFont& font);

protected:
    // Draws a cell as the style does (background, selection, focus, text elided to fit),
    // with its text from the cache when it is a single plain line.
    void drawCell(QPainter* painter, const QStyleOptionViewItem& opt) const;

private:
    // Laid-out texts by (text, width, font, elide mode): a repaint draws what it drew before.
    mutable QCache<QString, QStaticText> m_texts;
    mutable QHash<QString, int> m_depths;  // inkBelowBaseline by font key
    // The key of the font drawn last: every cell of a view has the same font, and making
    // a font's key takes longer than drawing the cell's cached text.
    mutable QFont m_keyedFont;
    mutable QString m_fontKey;
    const QString& fontKey(const QFont& font) const;
};

}  // namespace torvane
