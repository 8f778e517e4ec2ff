#pragma once
// A splitter with one pane of a remembered size (a side or top panel) while the other
// pane takes whatever room is left when the window is resized. Dragging the handle
// changes the remembered size.

#include <QSplitter>
#include <functional>

namespace torvane {

class PinnedSplitter : public QSplitter {
    Q_OBJECT
public:
    PinnedSplitter(Qt::Orientation orientation, int pinnedIndex, QWidget* parent = nullptr);

    int pinnedSize() const { return m_pinned; }
    void setPinnedSize(int size);
    // Called with the new size when the user has dragged the handle.
    std::function<void(int)> onDragged;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    int m_index;
    int m_pinned = 100;
};

}  // namespace torvane
