/*
 * Builds a window around a LinkManagerList it does not own: a list view, a status bar and a popup
 * with two actions. The view takes both its model and its selection model from the list, so what
 * the user marks is what the list's hasSelection(), sendSelected() and removeSelected() work on.
 * The list and the commands are held by reference and must outlive the window.
 */
#include "ui/links/link_manager_window.h"

#include "links/link_manager_list.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

namespace torvane {

LinkManagerWindow::LinkManagerWindow(LinkManagerList& list, Commands& commands, QWidget* parent)
    : QWidget(parent, Qt::Window), m_list(list) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Torvane Linkmanager"));
    resize(DefaultWidth, DefaultHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* area = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(2, 2, 2, 2);
    m_view = new QListView(area);
    m_view->setObjectName(QStringLiteral("ed2klinks"));
    m_view->setModel(&list);
    // Must come after setModel(), which gives the view a new selection model and would replace
    // this one.
    m_view->setSelectionModel(list.selectionModel());
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setUniformItemSizes(true);
    // Links are long; they scroll sideways rather than lose their hash.
    m_view->setTextElideMode(Qt::ElideNone);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    areaLayout->addWidget(m_view);
    layout->addWidget(area, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto* panel = new QLabel(status);
    panel->setFixedWidth(100);
    status->addWidget(panel);
    layout->addWidget(status);

    m_popup = new QMenu(m_view);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_send = m_popup->addAction(QStringLiteral("Send selected link to core"));
    m_send->setObjectName(QStringLiteral("add1"));
    m_remove = m_popup->addAction(QStringLiteral("Remove selected link from list"));
    m_remove->setObjectName(QStringLiteral("removeselectedlink1"));
    connect(m_popup, &QMenu::aboutToShow, this, &LinkManagerWindow::updateItems);
    connect(m_send, &QAction::triggered, this, [this, &commands] { m_list.sendSelected(commands); });
    connect(m_remove, &QAction::triggered, this, [this] { m_list.removeSelected(); });
    updateItems();

    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position arrives in viewport coordinates, so the viewport does the
    // mapping.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_view->viewport()->mapToGlobal(at)); });
}

void LinkManagerWindow::open() {
    show();
    // Clears the minimized bit alone, so a window that was maximized before comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void LinkManagerWindow::updateItems() {
    const bool any = m_list.hasSelection();
    m_send->setEnabled(any);
    m_remove->setEnabled(any);
}

}  // namespace torvane
