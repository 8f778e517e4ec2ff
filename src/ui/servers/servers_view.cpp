#include "ui/servers/servers_view.h"

#include "program/program.h"
#include "ui/report_list_view.h"

#include <QMenu>
#include <QVBoxLayout>

namespace torvane {

namespace {

QAction* item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace

QWidget* createServersView(Program& program, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("server"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    ReportList& list = program.lists().get(QStringLiteral("serverlist"));
    auto* view = new ReportListView(list, panel);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(view);

    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("serverpopup"));
    QAction* connectItem = item(menu, "Connect1", QStringLiteral("Connect"));
    QAction* disconnectItem = item(menu, "Disconnect1", QStringLiteral("Disconnect"));
    QAction* removeItem = item(menu, "Remove1", QStringLiteral("Remove"));
    menu->addSeparator()->setObjectName(QStringLiteral("N4"));
    QAction* showAll = item(menu, "Showallservers1", QStringLiteral("Show all servers (needs much memory)"));
    showAll->setCheckable(true);
    QAction* more = item(menu, "Connectmoreservers1", QStringLiteral("Connect more servers"));
    QAction* old = item(menu, "Removeoldservers1", QStringLiteral("Remove old servers"));

    // The row caption is the server number; commands go out for the selected rows in list order.
    auto forSelected = [&program, &list](void (Commands::*command)(qint32)) {
        for (int row : list.selectedRows()) (program.commands().*command)(list.caption(row).toInt());
    };
    QObject::connect(connectItem, &QAction::triggered, view, [forSelected] { forSelected(&Commands::ConnectServer); });
    QObject::connect(disconnectItem, &QAction::triggered, view, [forSelected] { forSelected(&Commands::DisconnectServer); });
    QObject::connect(removeItem, &QAction::triggered, view, [forSelected] { forSelected(&Commands::RemoveServer); });
    QObject::connect(more, &QAction::triggered, view, [&program] { program.commands().ConnectMoreServers(); });
    QObject::connect(old, &QAction::triggered, view, [&program] { program.commands().RemoveOldServers(); });
    QObject::connect(menu, &QMenu::aboutToShow, view, [&list, connectItem, disconnectItem, removeItem] {
        const bool any = list.selectedCount() > 0;
        connectItem->setEnabled(any);
        disconnectItem->setEnabled(any);
        removeItem->setEnabled(any);
    });
    view->setPopupMenu(menu);
    return panel;
}

}  // namespace torvane
