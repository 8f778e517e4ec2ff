#include "program/program.h"

#include "core_link/console_commands.h"
#include "core_link/core_options.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "servers/network_icons.h"
#include "servers/servers.h"
#include "supervisor/statistics.h"
#include "supervisor/supervisor.h"
#include "uploads/uploads.h"
#include "program/lifecycle.h"

namespace torvane {

Program::Program(Prompter& prompter, Desktop& desktop, Clock& clock, const QString& programDir,
                 QObject* parent)
    : QObject(parent), m_programDir(programDir.endsWith('/') ? programDir : programDir + '/') {
    m_connection = std::make_unique<CoreConnection>(dispatcher, hooks, settings, console, shell, prompter, clock);
    m_commands = std::make_unique<Commands>(*m_connection);
    m_connection->setCommands(m_commands.get());
    m_services.reset(new Services{settings, console, clock, prompter, desktop, dispatcher, hooks,
                                  *m_commands, shell, *m_connection, lists, m_programDir});
    networks = std::make_unique<Networks>(*m_services);
    downloads = std::make_unique<Downloads>(*m_services);
    clients = std::make_unique<Clients>(*m_services, downloads->files());
    downloads->setClientTable(&clients->table());
    downloads->useNetworks(*networks);
    uploads = std::make_unique<Uploads>(*m_services);
    statistics = std::make_unique<Statistics>(*m_services, uploads->counters());
    downloads->networkName = [this](qint32 num) { return networks->displayName(num); };
    downloads->networkIcon = NetworkIconFor;
    m_consoleCommands = std::make_unique<ConsoleCommands>(*m_services);
    m_coreOptions = std::make_unique<CoreOptions>(*m_services);
    servers = std::make_unique<Servers>(lists.get(QStringLiteral("serverlist")), settings, console, dispatcher, hooks,
                                        *m_commands, *networks, m_programDir, WhoisConfig{});
    m_supervisor = std::make_unique<Supervisor>(settings, clock, console, shell, *m_commands, *m_connection,
                                                *m_consoleCommands, *statistics, uploads->counters(), *servers,
                                                *downloads, clients->table(), nullptr);
    m_lifecycle = std::make_unique<Lifecycle>(*this);
}

Program::~Program() = default;

}  // namespace torvane
