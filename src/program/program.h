#pragma once
// The composition root below the widgets: builds the services and every subsystem, in
// the order their connect and disconnect steps need. The main window binds to it; tests
// build it headless and drive it through a simulated core.

#include "clients/clients.h"
#include "core_link/core_connection.h"
#include "downloads/downloads.h"
#include "core_link/link_hooks.h"
#include "core_link/shell_state.h"
#include "foundation/console.h"
#include "program/report_lists.h"
#include "program/services.h"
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
class Lifecycle;
class FriendFiles;
class Prompter;
class ResultList;
class Searches;
class Statistics;
class Uploads;

class Program : public QObject {
    Q_OBJECT
public:
    Program(Prompter& prompter, Desktop& desktop, Clock& clock, const QString& programDir,
            QObject* parent = nullptr);
    ~Program() override;

    Settings settings;
    Console console;
    Dispatcher dispatcher;
    LinkHooks hooks;
    ShellState shell;
    ReportLists lists;
    CoreConnection& connection() { return *m_connection; }
    Commands& commands() { return *m_commands; }
    Services& services() { return *m_services; }
    ConsoleCommands& consoleCommands() { return *m_consoleCommands; }
    CoreOptions& coreOptions() { return *m_coreOptions; }
    Lifecycle& lifecycle() { return *m_lifecycle; }
    const QString& programDir() const { return m_programDir; }

private:
    void buildSearchAndChat();

    QString m_programDir;
    std::unique_ptr<CoreConnection> m_connection;
    std::unique_ptr<Commands> m_commands;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<ConsoleCommands> m_consoleCommands;
    std::unique_ptr<CoreOptions> m_coreOptions;
    std::unique_ptr<Lifecycle> m_lifecycle;

public:
    // The subsystems, declared last so they go before the services they were built with.
    std::unique_ptr<Networks> networks;
    std::unique_ptr<Downloads> downloads;
    std::unique_ptr<Clients> clients;
    std::unique_ptr<Uploads> uploads;
    std::unique_ptr<Statistics> statistics;
    std::unique_ptr<Searches> searches;
    std::unique_ptr<ResultList> resultList;  // the rows of "searchresult"
    std::unique_ptr<Chats> chats;
    std::unique_ptr<FriendFiles> friendFiles;  // the rows of "browsefileslist"
};

}  // namespace torvane
