#pragma once
// "Torvane Linkmanager": a window of its own beside the main window that shows the
// links kept for later (ed2klinks) and sends chosen ones to the core or removes them.
// Closing it only hides it; the list keeps changing while it is hidden.

#include <QWidget>

class QAction;
class QListView;
class QMenu;

namespace torvane {

class Commands;
class LinkManagerList;

class LinkManagerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 573;
    static constexpr int DefaultHeight = 360;

    LinkManagerWindow(LinkManagerList& list, Commands& commands, QWidget* parent = nullptr);

    // File menu "Link manager" and Ctrl+L: shown and brought to the front.
    void open();

    QListView* listView() const { return m_view; }
    QMenu* popupMenu() const { return m_popup; }
    QAction* sendItem() const { return m_send; }
    QAction* removeItem() const { return m_remove; }

private:
    void updateItems();

    LinkManagerList& m_list;
    QListView* m_view;
    QMenu* m_popup;
    QAction* m_send;
    QAction* m_remove;
};

}  // namespace torvane
