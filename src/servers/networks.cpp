/*
 * Turns each NetworkInfo message into a table entry, enables the matching setting and answers name
 * look-ups by number. The constructor registers the decoder and the hook that empties the table on
 * disconnect. Both lambdas capture this object, so it must live as long as they can be called.
 */
#include "servers/networks.h"

#include "core_link/link_hooks.h"
#include "foundation/text/raw_text.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/network_boxes.h"
#include "settings/settings.h"

namespace torvane {

Networks::Networks(Settings& settings, Dispatcher& dispatcher, LinkHooks& hooks, QObject* parent)
    : QObject(parent), m_settings(settings) {
    dispatcher.add(opcode::NetworkInfo, [this](QByteArrayView body) { onNetworkInfo(body); });
    hooks.onDisconnected(DisconnectStep::NetworksAndServers, [this] { m_table.clear(); });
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
    // Runs before the table's own check, so a repeated number still enables its box although no
    // signal follows.
    for (const NetworkBox& box : NetworkBoxes)
        if (network.name == box.network) m_settings.setEnabled(box.setting, true);
    if (m_table.add(network)) emit networkAdded(network.num);
}

}  // namespace torvane
