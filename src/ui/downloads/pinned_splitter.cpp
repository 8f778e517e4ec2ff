/*
 * Lays out two panes so that one keeps a stored size: a resize and setPinnedSize() both end in
 * apply(), which gives the other pane the remainder.
 */
#include "ui/downloads/pinned_splitter.h"

namespace torvane {

PinnedSplitter::PinnedSplitter(Qt::Orientation orientation, int pinnedIndex, QWidget* parent)
    : QSplitter(orientation, parent), m_index(pinnedIndex) {
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        m_pinned = sizes().value(m_index);
        if (onDragged) onDragged(m_pinned);
    });
}

void PinnedSplitter::setPinnedSize(int size) {
    m_pinned = std::max(0, size);
    apply();
}

void PinnedSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    apply();
}

void PinnedSplitter::apply() {
    if (count() != 2) return;
    const int total = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth();
    if (total <= 0) return;
    // The cap holds for this layout only: a stored 300 in a room of 200 shows as 200 and returns
    // to 300 when the window grows.
    const int pinned = std::min(m_pinned, total);
    QList<int> s = {total - pinned, total - pinned};
    s[m_index] = pinned;
    s[1 - m_index] = total - pinned;
    const QSignalBlocker quiet(this);
    setSizes(s);
}

}  // namespace torvane
