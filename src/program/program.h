#pragma once
// The composition root below the widgets: builds the shared pieces and every subsystem,
// handing each what it uses through its constructor, in the order their connect and
// disconnect steps need. The main window binds to it; tests build it headless and drive
// it through a simulated core.

#include "clients/clients.h"
#include "core_link/core_connection.h"
#include "core_link/link_hooks.h"
#include "core_link/shell_state.h"
#include "downloads/downloads.h"
#include "foundation/console.h"
#include "plugins/plugins.h"
#include "program/report_lists.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "servers/networks.h"
#include "settings/settings.h"

#include <QObject>
#include <memory>

namespace torvane {

class Chats;
class Clock;
class ConsoleCommands;
class CoreOptions;
class Desktop;
class DesktopNotifier;
class FriendFiles;
class Lifecycle;
class LinkHandler;
class LinkManagerList;
class Prompter;
class ResultList;
class Searches;
class Servers;
class Statistics;
class Supervisor;
class Uploads;

class Program : public QObject {
    Q_OBJECT
public:
    Program(Prompter& prompter, Desktop& desktop, Clock& clock, const QString& programDir,
            QObject* parent = nullptr);
    ~Program() override;

    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    Console& console() { return m_console; }
    const Console& console() const { return m_console; }
    Dispatcher& dispatcher() { return m_dispatcher; }
    LinkHooks& hooks() { return m_hooks; }
    ShellState& shell() { return m_shell; }
    const ShellState& shell() const { return m_shell; }
    Prompter& prompter() { return m_prompter; }
    Desktop& desktop() { return m_desktop; }
    Clock& clock() { return m_clock; }
    const QString& programDir() const { return m_programDir; }

    CoreConnection& connection() { return *m_connection; }
    Commands& commands() { return *m_commands; }
    ConsoleCommands& consoleCommands() { return *m_consoleCommands; }
    CoreOptions& coreOptions() { return *m_coreOptions; }
    Networks& networks() { return *m_networks; }
    Servers& servers() { return *m_servers; }
    Searches& searches() { return *m_searches; }
    ResultList& resultList() { return *m_resultList; }
    Chats& chats() { return *m_chats; }
    FriendFiles& friendFiles() { return *m_friendFiles; }
    Clients& clients() { return *m_clients; }
    Uploads& uploads() { return *m_uploads; }
    Downloads& downloads() { return *m_downloads; }
    Statistics& statistics() { return *m_statistics; }
    Supervisor& supervisor() { return *m_supervisor; }
    Lifecycle& lifecycle() { return *m_lifecycle; }
    // The link manager's list (default.lst) and what the running instance does with a
    // link from a browser, the link manager or the Commands menu.
    LinkManagerList& linkManager() { return *m_linkManager; }
    LinkHandler& linkHandler() { return *m_linkHandler; }
    QString linkListPath() const { return m_programDir + QStringLiteral("default.lst"); }
    Plugins& plugins() { return *m_plugins; }
    // Desktop notifications: a finished download is told there when notifydone is on.
    DesktopNotifier& notifier() { return *m_notifier; }

    // Every report list by its control's name.
    const ReportLists& lists() const { return m_lists; }

private:
    void buildSearches();
    void buildChats();
    void buildNotifications();
    PluginLists pluginLists();

    Prompter& m_prompter;
    Desktop& m_desktop;
    Clock& m_clock;
    QString m_programDir;  // ends with '/'
    Settings m_settings;
    Console m_console;
    Dispatcher m_dispatcher;
    LinkHooks m_hooks;
    ShellState m_shell;
    std::unique_ptr<CoreConnection> m_connection;
    std::unique_ptr<Commands> m_commands;
    // The subsystems, after the pieces they were built with so they go first.
    std::unique_ptr<ConsoleCommands> m_consoleCommands;
    std::unique_ptr<CoreOptions> m_coreOptions;
    std::unique_ptr<Networks> m_networks;
    std::unique_ptr<Servers> m_servers;
    std::unique_ptr<Searches> m_searches;
    std::unique_ptr<ResultList> m_resultList;  // the rows of "searchresult"
    std::unique_ptr<Clients> m_clients;
    std::unique_ptr<Uploads> m_uploads;
    std::unique_ptr<Downloads> m_downloads;
    std::unique_ptr<Statistics> m_statistics;
    std::unique_ptr<LinkManagerList> m_linkManager;
    std::unique_ptr<LinkHandler> m_linkHandler;
    std::unique_ptr<Chats> m_chats;
    std::unique_ptr<FriendFiles> m_friendFiles;  // the rows of "browsefileslist"
    std::unique_ptr<Supervisor> m_supervisor;  // reads the subsystems above
    std::unique_ptr<DesktopNotifier> m_notifier;
    ReportLists m_lists;
    // After the tables it hands out, so the plug-ins are stopped before those go.
    std::unique_ptr<Plugins> m_plugins;
    std::unique_ptr<Lifecycle> m_lifecycle;
};

}  // namespace torvane
