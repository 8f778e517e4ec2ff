#pragma once
// The cell painter every list starts from: plain text cells in rows tall enough
// for the whole font. The style's row is only as tall as the text's line, and
// fonts such as DejaVu Sans draw the underscore below it, so "anna_k" read as
// "anna k". Lists that draw their own cells (flags, chunk graphs, state
// colours) derive from it.

#include <QStyledItemDelegate>

namespace torvane {

class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of a row that shows every pixel of `font`'s glyphs, underscores
    // included.
    static int rowHeight(const QFont& font);
};

}  // namespace torvane
