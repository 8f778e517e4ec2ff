#include "servers/networks.h"

#include "core_link/link_hooks.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/text/raw_text.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/settings.h"

namespace torvane {

namespace {

// Which boxes a network name told by the core makes usable.
struct NetworkBoxes {
    const char* name;
    QStringList boxes;
};

const std::vector<NetworkBoxes>& boxesByNetwork() {
    static const std::vector<NetworkBoxes> table = {
        {"Donkey", {"edonkey", "eovernet", "overnet_keywords"}},
        {"Open Napster", {"eopennap"}},
        {"Direct Connect", {"edc"}},
        {"Gnutella", {"egnutella"}},
        {"Soulseek", {"esoulseek"}},
        {"BitTorrent", {"ebittorrent"}},
        {"Fasttrack", {"efasttrack"}},
    };
    return table;
}

using R = SortRule;
const ListDefinition ServerListDefinition{
    "serverlist",
    {{"ID", 40, R::BuiltIn}, {"", 19, R::BuiltIn}, {"Network", 16, R::BuiltIn}, {"Address", 120, R::BuiltIn},
     {"State", 80, R::BuiltIn}, {"Users", 50, R::BuiltIn}, {"Files", 50, R::BuiltIn}, {"Info", FillWidth, R::BuiltIn}},
    ReportList::SortStyle::Toggle};

}  // namespace

Networks::Networks(Settings& settings, Dispatcher& dispatcher, LinkHooks& hooks, QObject* parent)
    : QObject(parent), m_settings(settings), m_serverlist(*MakeReportList(ServerListDefinition, this)) {
    dispatcher.add(opcode::NetworkInfo, [this](QByteArrayView body) { onNetworkInfo(body); });
    hooks.onDisconnected(DisconnectStep::NetworksAndServers, [this] { m_table.clear(); });
}

const QStringList& Networks::networkBoxes() {
    static const QStringList boxes{"edonkey",    "eopennap",  "edc",      "egnutella",       "efasttrack",
                                   "ebittorrent", "esoulseek", "eovernet", "overnet_keywords"};
    return boxes;
}

std::optional<QString> Networks::displayName(qint32 num) const {
    const std::optional<QByteArray> name = m_table.name(num);
    if (!name) return std::nullopt;
    return DisplayText(*name);
}

QString Networks::networkNameText(qint32 num, const QString& unknown) const {
    const std::optional<QByteArray> name = m_table.name(num);
    return name ? DisplayText(*name) : unknown;
}

void Networks::onNetworkInfo(QByteArrayView body) {
    WireReader in(body, 2);
    file_network_info network;
    network.num = in.int32();
    network.name = in.string();
    in.requireComplete();
    for (const NetworkBoxes& entry : boxesByNetwork()) {
        if (network.name != entry.name) continue;
        for (const QString& box : entry.boxes) m_settings.setEnabled(box, true);
    }
    if (m_table.add(network)) emit networkAdded(network.num);
}

}  // namespace torvane
