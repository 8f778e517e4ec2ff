#include "clients/clients.h"

#include "core_link/link_hooks.h"
#include "core_link/shell_state.h"
#include "downloads/file_info.h"
#include "downloads/file_texts.h"
#include "program/report_lists.h"
#include "program/services.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"

namespace torvane {

Clients::Clients(Services& services, FileTable& files, QObject* parent)
    : QObject(parent), m_services(services), m_files(files),
      m_friends(services.lists.get(QStringLiteral("friendsuserlist"))) {
    auto& d = services.dispatcher;
    d.add(opcode::ClientInfo, [this](QByteArrayView b) { onClientInfo(b); });
    d.add(opcode::ClientState, [this](QByteArrayView b) { onClientState(b); });
    d.add(opcode::ClientFile, [this](QByteArrayView b) { onClientFile(b); });
    d.add(opcode::FileAddSource, [this](QByteArrayView b) { onFileAddSource(b); });
    services.hooks.onConnected(ConnectStep::Tables, [this] { m_table.clear(); });
    services.hooks.onDisconnected(DisconnectStep::FriendsAndChat, [this] {
        m_friends.clear();
        m_services.lists.get(QStringLiteral("browsefileslist")).clear();
    });
    services.hooks.onDisconnected(DisconnectStep::Tables, [this] { m_table.clear(); });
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
    const bool removed = state == "7";
    for (file_info* file : m_files.filesWithSource(num)) {
        if (client->state == '3') --file->connected_count;
        if (client->state != '6') --file->source_count;
        if (!removed) {
            if (state == "3") ++file->connected_count;
            if (state != "6") ++file->source_count;
        } else {
            m_files.removeSource(*file, num);
        }
    }
    if (!removed) {
        client->state = state.at(0);
        return;
    }
    const int row = m_friends.findRow(QString::number(num));
    if (row >= 0) m_friends.removeRow(row);
    m_table.remove(num);
}

void Clients::onClientFile(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 num = r.int32();
    r.string();  // directory
    const qint32 result = r.int32();
    r.requireComplete();
    client_info* client = m_table.find(num);
    if (!client) return;
    m_services.shell.setStatusText(QStringLiteral("Receiving file list from ") + DisplayText(client->name));
    if (!client->browsed_set.contains(result)) {
        client->browsed_set.insert(result);
        client->browsed.append(result);
    }
}

void Clients::onFileAddSource(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 fileNum = r.int32();
    const qint32 clientNum = r.int32();
    r.requireComplete();
    const client_info* client = m_table.find(clientNum);
    if (!client || client->state == '7' || fileNum < 0) return;
    file_info* file = m_files.find(fileNum);
    if (!file || !m_files.addSource(*file, clientNum)) return;
    if (client->state != '6') ++file->source_count;
    if (client->state == '3') ++file->connected_count;
}

}  // namespace torvane
