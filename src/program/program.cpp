#include "program/program.h"

#include "chat/chats.h"
#include "clients/friend_files.h"
#include "core_link/console_commands.h"
#include "core_link/core_options.h"
#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "search/result_list.h"
#include "search/searches.h"
#include "servers/network_icons.h"
#include "supervisor/statistics.h"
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
    buildSearchAndChat();
    m_consoleCommands = std::make_unique<ConsoleCommands>(*m_services);
    m_coreOptions = std::make_unique<CoreOptions>(*m_services);
    m_lifecycle = std::make_unique<Lifecycle>(*this);
}

Program::~Program() = default;

void Program::buildSearchAndChat() {
    searches = std::make_unique<Searches>(*m_commands);
    searches->addDecoders(dispatcher);
    hooks.onConnected(ConnectStep::SearchCounter, [this] { searches->connected(); });
    hooks.onDisconnected(DisconnectStep::SearchTabs, [this] { searches->disconnected(); });
    resultList = std::make_unique<ResultList>(*searches, lists.get(QStringLiteral("searchresult")),
                                              networks->table(), settings);

    ChatSources sources;
    sources.clientName = [this](qint32 client) -> std::optional<QByteArray> {
        if (const client_info* c = clients->table().find(client)) return c->name;
        return std::nullopt;
    };
    sources.useTimestamp = [this] { return settings.flag(QStringLiteral("usemsgtimestamp")); };
    sources.ownName = [this] { return settings.text(QStringLiteral("curclientname")); };
    chats = std::make_unique<Chats>(*m_commands, m_services->clock, std::move(sources));
    chats->addDecoders(dispatcher);
    // A new connection's client numbers are not the old ones: its chats start afresh.
    hooks.onConnected(ConnectStep::Tables, [this] { chats->connected(); });
    hooks.onDisconnected(DisconnectStep::FriendsAndChat, [this] { chats->disconnected(); });

    friendFiles = std::make_unique<FriendFiles>(clients->table(), searches->results(),
                                                lists.get(QStringLiteral("browsefileslist")), settings);
}

}  // namespace torvane
