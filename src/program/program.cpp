#include "program/program.h"

#include "clients/clients.h"
#include "core_link/console_commands.h"
#include "core_link/core_connection.h"
#include "core_link/core_options.h"
#include "downloads/downloads.h"
#include "program/lifecycle.h"
#include "protocol/commands.h"
#include "search/search_results.h"
#include "servers/networks.h"
#include "servers/servers.h"
#include "supervisor/statistics.h"
#include "uploads/uploads.h"

namespace torvane {

Program::Program(Prompter& prompter, Desktop& desktop, Clock& clock, const QString& programDir,
                 QObject* parent)
    : QObject(parent),
      m_prompter(prompter),
      m_desktop(desktop),
      m_clock(clock),
      m_programDir(programDir.endsWith('/') ? programDir : programDir + '/') {
    m_connection = std::make_unique<CoreConnection>(m_dispatcher, m_hooks, m_settings, m_console, m_shell, prompter,
                                                    clock);
    m_commands = std::make_unique<Commands>(*m_connection);
    m_connection->setCommands(m_commands.get());

    // Lower subsystems first: downloads read the networks, clients and shared list.
    m_networks = std::make_unique<Networks>(m_settings, m_dispatcher, m_hooks);
    m_servers = std::make_unique<Servers>(m_settings, m_console, m_dispatcher, m_hooks, *m_commands, *m_networks,
                                          m_programDir);
    m_searchResults = std::make_unique<SearchResults>();
    m_clients = std::make_unique<Clients>(m_dispatcher, m_hooks, m_shell);
    m_uploads = std::make_unique<Uploads>(m_settings, *m_commands, m_dispatcher, m_hooks);
    m_downloads = std::make_unique<Downloads>(m_settings, m_console, clock, *m_commands, prompter, m_dispatcher,
                                              m_hooks, *m_connection, *m_networks, *m_clients,
                                              m_uploads->sharedfileslist());
    m_statistics = std::make_unique<Statistics>(m_settings, clock, prompter, m_hooks, m_uploads->counters());
    m_consoleCommands = std::make_unique<ConsoleCommands>(m_settings, m_console, *m_commands, m_dispatcher);
    m_coreOptions = std::make_unique<CoreOptions>(m_settings, prompter, *m_commands, m_dispatcher, m_hooks);

    for (ReportList* list : {&m_coreOptions->list(), &m_servers->list(), &m_searchResults->searchresult(),
                             &m_downloads->running(), &m_downloads->finished(), &m_downloads->users(),
                             &m_uploads->uploadlist(), &m_uploads->sharedfileslist(),
                             &m_clients->friendsuserlist(), &m_clients->browsefileslist()})
        m_lists.add(*list);

    m_plugins = std::make_unique<Plugins>(m_programDir, pluginLists(),
                                          [this](const QString& line) { m_console.addLine(line); });
    m_lifecycle = std::make_unique<Lifecycle>(*this);
    m_lifecycle->onShutdown(ShutdownStep::Plugins, [this] { m_plugins->StopPlugins(); });
}

// The lists exist only while the program is connected to its core; otherwise a plug-in
// that asks is told there is none.
PluginLists Program::pluginLists() {
    auto whileConnected = [this](auto table) {
        return [this, table]() -> decltype(table()) { return m_connection->isConnected() ? table() : nullptr; };
    };
    PluginLists lists;
    lists.user = whileConnected([this]() -> const ClientTable* { return &m_clients->table(); });
    lists.files = whileConnected([this]() -> const FileTable* { return &m_downloads->files(); });
    lists.upload = whileConnected([this]() -> const SharedTable* { return &m_uploads->sharedTable(); });
    return lists;
}

Program::~Program() = default;

}  // namespace torvane
