/*
 * Builds the widget tree for the server list and connects it to the shared Servers and Settings
 * objects, which hold the state. Menu clicks go straight to Servers, whose signals come back to
 * drive the wait panel and the "Show all servers" item. A change of either column setting is
 * applied to the open view at once. The lambdas keep references to objects reached through
 * Program, so these must outlive the returned widget.
 */
#include "ui/servers/servers_view.h"

#include "core_link/core_connection.h"
#include "program/program.h"
#include "servers/servers.h"
#include "settings/settings.h"
#include "ui/report_list_view.h"
#include "ui/servers/server_row_delegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace torvane {

namespace {

QAction* item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The flag column shows at 20 px or not at all; the network column is an icon's width
// or a name's.
void applyColumnSettings(QHeaderView* header, const Settings& settings) {
    const bool flags = settings.get(S::displayflags);
    header->setSectionHidden(SvCountry, !flags);
    // Showing a hidden section brings back the width it had before, so the 20 is set after the
    // section is visible.
    if (flags) header->resizeSection(SvCountry, 20);
    // Runs for a change of either setting, so switching the flags also puts this column back to 16
    // or 60.
    header->resizeSection(SvNetwork, settings.get(S::shownetico) ? 16 : 60);
}

// "Please wait" and the rebuild's progress, shown while "Show all servers" fills the list.
QWidget* waitPanel(Servers& servers, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("svinfo"));
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("Please wait"), panel));
    auto* progress = new QLabel(panel);
    progress->setObjectName(QStringLiteral("srvinfo"));
    row->addWidget(progress, 1);
    // An explicit hide keeps the panel hidden when its parent is shown; after that only
    // rebuildingChanged decides.
    panel->hide();
    QObject::connect(&servers, &Servers::rebuildProgress, progress, &QLabel::setText);
    QObject::connect(&servers, &Servers::rebuildingChanged, panel, &QWidget::setVisible);
    return panel;
}

}  // namespace

QWidget* createServersView(Program& program, QWidget* parent) {
    Servers& servers = program.servers();
    Settings& settings = program.settings();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("server"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ReportListView(servers.list(), panel);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CoreConnection& connection = program.connection();
    // The shutdown state goes in as a callable, so it is read at each call and not frozen at the
    // value it has now.
    view->setItemDelegate(
        new ServerRowDelegate(servers, settings, [&connection] { return connection.shuttingDown(); }, view));
    // A hidden widget takes no room in a layout, so the list has the full height until a rebuild
    // starts.
    layout->addWidget(waitPanel(servers, panel));
    layout->addWidget(view);

    applyColumnSettings(view->header(), settings);
    QObject::connect(&settings, &Settings::changed, view, [view, &settings](SettingId id) {
        if (id == S::displayflags || id == S::shownetico) {
            applyColumnSettings(view->header(), settings);
            // The delegate is given the same settings, so the visible cells are repainted as well
            // as resized.
            view->viewport()->update();
        }
    });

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

    Servers* s = &servers;
    QObject::connect(connectItem, &QAction::triggered, view, [s] { s->connectSelected(); });
    QObject::connect(disconnectItem, &QAction::triggered, view, [s] { s->disconnectSelected(); });
    QObject::connect(removeItem, &QAction::triggered, view, [s] { s->removeSelected(); });
    QObject::connect(more, &QAction::triggered, view, [s] { s->connectMore(); });
    QObject::connect(old, &QAction::triggered, view, [s] { s->removeOld(); });
    QObject::connect(showAll, &QAction::triggered, view, [s, showAll] {
        // A click has already flipped the action's own check mark. Reading showAll() back makes
        // the mark follow the real state, and setChecked does not emit triggered, so this does not
        // call itself.
        s->toggleShowAll();
        showAll->setChecked(s->showAll());
    });
    // Keeps this item from starting another toggle while the list is still being filled.
    QObject::connect(s, &Servers::rebuildingChanged, showAll, [showAll](bool running) { showAll->setEnabled(!running); });
    QObject::connect(menu, &QMenu::aboutToShow, view, [s, connectItem, disconnectItem, removeItem, showAll] {
        // Worked out just before each popup, so selection changes need no tracking: with 0 rows
        // selected the three items are grey, with 1 or more they are enabled.
        const bool any = s->list().selectedCount() > 0;
        connectItem->setEnabled(any);
        disconnectItem->setEnabled(any);
        removeItem->setEnabled(any);
        showAll->setChecked(s->showAll());
    });
    view->setPopupMenu(menu);
    return panel;
}

}  // namespace torvane
