/*
 * Builds the subsystems of the program and wires them together. The constructor creates them one
 * after another, handing each the earlier ones it needs, along with the shared settings, console,
 * dispatcher and hooks. Work that belongs to start-up or shut-down, such as reading the link list
 * or stopping the plug-ins, is only registered here and run later by Lifecycle. Plug-ins get at
 * the program's lists through getters that check the connection at each request.
 */
#include "program/program.h"

#include "chat/chats.h"
#include "clients/clients.h"
#include "clients/friend_files.h"
#include "core_link/console_commands.h"
#include "core_link/core_connection.h"
#include "core_link/core_options.h"
#include "downloads/downloads.h"
#include "links/link_handler.h"
#include "links/link_manager_list.h"
#include "notify/desktop_notifier.h"
#include "program/lifecycle.h"
#include "protocol/commands.h"
#include "search/result_list.h"
#include "search/searches.h"
#include "servers/networks.h"
#include "servers/servers.h"
#include "supervisor/statistics.h"
#include "supervisor/supervisor.h"
#include "supervisor/tray_icons.h"
#include "uploads/uploads.h"

namespace torvane {

// The statements follow the dependencies: a subsystem passed on by dereferencing its pointer must
// have been built on an earlier line. The program folder gets a closing '/' when it lacks one,
// because file names are appended to it directly: "/opt/torvane" becomes "/opt/torvane/".
Program::Program(Prompter& prompter, Desktop& desktop, Clock& clock, const QString& programDir,
                 QObject* parent)
    : QObject(parent),
      m_prompter(prompter),
      m_desktop(desktop),
      m_clock(clock),
      m_programDir(programDir.endsWith('/') ? programDir : programDir + '/') {
    m_connection = std::make_unique<CoreConnection>(m_dispatcher, m_hooks, m_settings, m_console, m_shell, prompter,
                                                    clock);
    // Commands and connection need each other: the commands are built on the connection and then
    // handed back to it through setCommands().
    m_commands = std::make_unique<Commands>(*m_connection);
    m_connection->setCommands(m_commands.get());

    // Lower subsystems first: downloads read the networks, clients and shared list.
    m_networks = std::make_unique<Networks>(m_settings, m_dispatcher, m_hooks);
    m_servers = std::make_unique<Servers>(m_settings, m_console, m_dispatcher, m_hooks, *m_commands, *m_networks,
                                          m_programDir);
    // After the networks, whose table the result list takes, and before the friend files and the
    // supervisor, which take the search results.
    buildSearches();
    m_clients = std::make_unique<Clients>(m_dispatcher, m_hooks, m_shell);
    m_uploads = std::make_unique<Uploads>(m_settings, *m_commands, m_dispatcher, m_hooks);
    m_downloads = std::make_unique<Downloads>(m_settings, m_console, clock, *m_commands, prompter, m_dispatcher,
                                              m_hooks, *m_connection, *m_networks, *m_clients,
                                              m_uploads->sharedfileslist());
    m_statistics = std::make_unique<Statistics>(m_settings, clock, prompter, m_hooks, m_uploads->counters());
    m_consoleCommands = std::make_unique<ConsoleCommands>(m_settings, m_console, *m_commands, m_dispatcher);
    m_coreOptions = std::make_unique<CoreOptions>(m_settings, prompter, *m_commands, m_dispatcher, m_hooks);
    buildChats();
    m_friendFiles = std::make_unique<FriendFiles>(m_clients->table(), m_searches->results(),
                                                  m_clients->browsefileslist(), m_settings);
    m_supervisor = std::make_unique<Supervisor>(m_settings, clock, m_console, m_shell, *m_commands, *m_connection,
                                                *m_consoleCommands, *m_statistics, m_uploads->counters(), *m_servers,
                                                *m_downloads, m_clients->table(), &m_searches->results());
    buildNotifications();

    // These lists belong to the subsystems built above, so the loop has to stay below the last of
    // them.
    for (ReportList* list : {&m_coreOptions->list(), &m_servers->list(), &m_resultList->searchresult(),
                             &m_downloads->running(), &m_downloads->finished(), &m_downloads->users(),
                             &m_uploads->uploadlist(), &m_uploads->sharedfileslist(),
                             &m_clients->friendsuserlist(), &m_clients->browsefileslist()})
        m_lists.add(*list);

    m_linkManager = std::make_unique<LinkManagerList>();
    LinkHandler::Outlets outlets;
    outlets.consoleLine = [this](const QString& line) { m_console.addLine(line); };
    outlets.statusText = [this](const QString& text) { m_shell.setStatusText(text); };
    outlets.sendEd2k = [this] { return m_settings.get(S::sended2k); };
    m_linkHandler = std::make_unique<LinkHandler>(*m_connection, *m_linkManager, std::move(outlets));

    // No library is loaded yet; Lifecycle::startUp() calls LoadPlugins() as its last step.
    m_plugins = std::make_unique<Plugins>(m_programDir, pluginLists(),
                                          [this](const QString& line) { m_console.addLine(line); });
    m_lifecycle = std::make_unique<Lifecycle>(*this);
    // shutDown() runs hooks by step number, not by order of registration: the plug-ins stop in
    // step 1, config.ini is written after step 2, and the link list follows in step 4.
    m_lifecycle->onShutdown(ShutdownStep::Plugins, [this] { m_plugins->StopPlugins(); });
    // default.lst is read on the first start-up tick and written whole at shut-down,
    // an empty list as an empty file.
    m_lifecycle->onStartupTick(StartupTickStep::LinkList, [this] { m_linkManager->load(linkListPath()); });
    m_lifecycle->onShutdown(ShutdownStep::LinkList, [this] {
        QString error;
        // A failed save is only reported: shutDown() goes on, and its result speaks for config.ini
        // alone.
        if (!m_linkManager->save(linkListPath(), &error))
            m_console.addLine(QStringLiteral("Link list not saved: %1").arg(error));
    });
}

// The lists exist only while the program is connected to its core; otherwise a plug-in
// that asks is told there is none.
PluginLists Program::pluginLists() {
    // Wraps a getter so that the connection is checked at each request, not once when the lists
    // are set up. The wrapper returns the getter's own pointer type, null while disconnected.
    auto whileConnected = [this](auto table) {
        return [this, table]() -> decltype(table()) { return m_connection->isConnected() ? table() : nullptr; };
    };
    PluginLists lists;
    lists.user = whileConnected([this]() -> const ClientTable* { return &m_clients->table(); });
    lists.files = whileConnected([this]() -> const FileTable* { return &m_downloads->files(); });
    lists.upload = whileConnected([this]() -> const SharedTable* { return &m_uploads->sharedTable(); });
    // Search results and browsed peers' files alike, in order of arrival.
    lists.results = [this]() -> std::optional<std::vector<PluginResult>> {
        // No value means no list; a connected program without results returns an empty vector
        // instead.
        if (!m_connection->isConnected()) return std::nullopt;
        const ResultTable& table = m_searches->results();
        std::vector<PluginResult> out;
        out.reserve(size_t(table.count()));
        for (int i = 0; i < table.count(); ++i) {
            const result_info& r = table.at(i);
            // Filled by position: the values have to follow the field order of PluginResult.
            // Swapping two of the same type, such as num and search_num, would still compile.
            out.push_back({r.num, r.search_num, r.network, r.names, r.md4, r.size, r.format, r.media, r.tags});
        }
        return out;
    };
    return lists;
}

Program::~Program() = default;

void Program::buildSearches() {
    m_searches = std::make_unique<Searches>(*m_commands);
    m_searches->addDecoders(m_dispatcher);
    m_hooks.onConnected(ConnectStep::SearchCounter, [this] { m_searches->connected(); });
    m_hooks.onDisconnected(DisconnectStep::SearchTabs, [this] { m_searches->disconnected(); });
    m_resultList = std::make_unique<ResultList>(*m_searches, m_networks->table(), m_settings);
}

void Program::buildNotifications() {
    // The installed icon and menu entry are both "torvane"; the idle tray picture goes along
    // for a program that is not installed.
    m_notifier = std::make_unique<DesktopNotifier>(QStringLiteral("Torvane"), QStringLiteral("torvane"),
                                                   DrawTrayIcon(2, 64));
    // The notifier is the context object, so the connection ends with it and the handler cannot
    // run after it is destroyed. The setting is read at each completion, so a change counts from
    // the next download on.
    connect(m_downloads.get(), &Downloads::downloadCompleted, m_notifier.get(), [this](qint32, const QString& name) {
        if (m_settings.get(S::notifydone)) m_notifier->notify(QStringLiteral("Download complete"), name);
    });
}

void Program::buildChats() {
    ChatSources sources;
    // No value tells an unknown client number from a client with an empty name. toByteArray()
    // copies the name, so the result does not depend on the client's record staying in the table.
    sources.clientName = [this](qint32 client) -> std::optional<QByteArray> {
        if (const client_info* c = m_clients->table().find(client)) return c->name().toByteArray();
        return std::nullopt;
    };
    sources.useTimestamp = [this] { return m_settings.get(S::usemsgtimestamp); };
    sources.ownName = [this] { return m_settings.get(S::curclientname); };
    m_chats = std::make_unique<Chats>(*m_commands, m_clock, std::move(sources));
    m_chats->addDecoders(m_dispatcher);
    // A new connection's client numbers are not the old ones: its chats start afresh.
    m_hooks.onConnected(ConnectStep::Tables, [this] { m_chats->connected(); });
    m_hooks.onDisconnected(DisconnectStep::FriendsAndChat, [this] { m_chats->disconnected(); });
}

}  // namespace torvane
