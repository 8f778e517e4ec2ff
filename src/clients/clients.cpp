#include "clients/clients.h"

#include "core_link/link_hooks.h"
#include "core_link/shell_state.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/text/raw_text.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"

namespace torvane {

namespace {

using R = SortRule;
const ListDefinition FriendsListDefinition{"friendsuserlist", {{"", 1, R::Size}, {"User", FillWidth, R::Text}}};
const ListDefinition BrowsedFilesDefinition{
    "browsefileslist", {{"ID", 50, R::Size}, {"Filename", FillWidth, R::Text}, {"Filesize", 70, R::Size}}};

}  // namespace

Clients::Clients(Dispatcher& dispatcher, LinkHooks& hooks, ShellState& shell, QObject* parent)
    : QObject(parent),
      m_shell(shell),
      m_friends(*MakeReportList(FriendsListDefinition, this)),
      m_browsedFiles(*MakeReportList(BrowsedFilesDefinition, this)) {
    dispatcher.add(opcode::ClientInfo, [this](QByteArrayView b) { onClientInfo(b); });
    dispatcher.add(opcode::ClientState, [this](QByteArrayView b) { onClientState(b); });
    dispatcher.add(opcode::ClientFile, [this](QByteArrayView b) { onClientFile(b); });
    hooks.onConnected(ConnectStep::Tables, [this] { m_table.clear(); });
    hooks.onDisconnected(DisconnectStep::FriendsAndChat, [this] {
        m_friends.clear();
        m_browsedFiles.clear();
    });
    hooks.onDisconnected(DisconnectStep::Tables, [this] { m_table.clear(); });
}

void Clients::onClientInfo(QByteArrayView body) {
    client_info c = DecodeClientInfo(body);
    if (c.client_type == 1) {
        const QString caption = QString::number(c.num);
        int row = m_friends.findLastRow(caption);
        if (row < 0) row = m_friends.addRow(caption, {QString()});
        m_friends.setText(row, 0, caption);
        m_friends.setText(row, 1, DisplayText(c.name));
    }
    if (client_info* known = m_table.find(c.num)) {
        known->state = c.state;
        known->client_type = c.client_type;
        known->name = c.name;
    } else if (c.state != '7') {
        m_table.append(std::make_unique<client_info>(std::move(c)));
    }
}

void Clients::onClientState(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 num = r.int32();
    const QByteArray state = QByteArray::number(r.int8());
    r.requireComplete();
    client_info* client = m_table.find(num);
    if (!client) return;
    const char old = client->state;
    if (state != "7") {
        client->state = state.at(0);  // the record keeps one digit character
        emit clientStateChanged(num, old, client->state);
        return;
    }
    const int row = m_friends.findRow(QString::number(num));
    if (row >= 0) m_friends.removeRow(row);
    m_table.remove(num);
    emit clientRemoved(num, old);
}

void Clients::onClientFile(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 num = r.int32();
    r.string();  // directory
    const qint32 result = r.int32();
    r.requireComplete();
    client_info* client = m_table.find(num);
    if (!client) return;
    m_shell.setStatusText(QStringLiteral("Receiving file list from ") + DisplayText(client->name));
    if (!client->browsed_set.contains(result)) {
        client->browsed_set.insert(result);
        client->browsed.append(result);
    }
}

}  // namespace torvane
