/*
 * Applies the core's client messages to the client table and keeps the friends list in line with
 * it. The rows hold only a client number, and cellText reads the record when a cell is needed, so
 * a record must be in the table before its row is added and must outlast it. The handlers decode a
 * message completely before they change anything.
 */
#include "clients/clients.h"

#include "core_link/link_hooks.h"
#include "core_link/shell_state.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/text/raw_text.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"

#include <limits>

namespace torvane {

namespace {

using R = SortRule;
const ListDefinition FriendsListDefinition{
    "friendsuserlist", {{"", 1, R::Size}, {"User", FillWidth, R::Text}}, ReportList::SortStyle::FlagPerColumn, {1}};
const ListDefinition BrowsedFilesDefinition{
    "browsefileslist",
    {{"ID", 50, R::Size}, {"Filename", FillWidth, R::Text}, {"Filesize", 70, R::Size}},
    ReportList::SortStyle::FlagPerColumn,
    {1}};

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
    m_friends.setRowSource(this);
}

// The list must not ask for cells once the table behind them is being destroyed.
Clients::~Clients() { m_friends.setRowSource(nullptr); }

// The friend rows: the client's number and name.
QString Clients::cellText(qint64 id, int column) const {
    // Row ids are 64 bits wide; without the range check 4294967301 would be cut down to client 5.
    const client_info* c = id < 0 || id > std::numeric_limits<qint32>::max() ? nullptr : m_table.find(qint32(id));
    if (!c) return {};
    switch (column) {
    case 0: return QString::number(c->num);
    case 1: return DisplayText(c->name());
    default: return {};
    }
}

void Clients::onClientInfo(QByteArrayView body) {
    auto c = std::make_unique<client_info>(DecodeClientInfo(body));
    // Number and friend flag are copied out now because c is empty once it has moved into the
    // table.
    const qint32 num = c->num;
    const bool isFriend = c->client_type == 1;
    if (client_info* known = m_table.find(num)) {
        // A known client is updated in place: its location, tags and browsed results stay, and
        // only state, type and name are taken over.
        known->state = c->state;
        known->client_type = c->client_type;
        known->setName(c->name());
    } else if (c->state != '7') {
        m_table.append(std::move(c));
    }
    // A friend's row reads its record; a host already removed that the table never
    // knew gets none, as nothing would ever take that row away again.
    if (!isFriend || !m_table.find(num)) return;
    if (m_friends.findRecord(num) >= 0) m_friends.recordChanged(num);
    else m_friends.addRecordRow(num);
}

void Clients::onClientState(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 num = r.int32();
    // The whole number is compared with "7" below, while the record takes just the first
    // character: 12 is stored as '1'.
    const QByteArray state = QByteArray::number(r.int8());
    r.requireComplete();
    client_info* client = m_table.find(num);
    if (!client) return;
    // Saved before the record is overwritten or removed, since both signals report it.
    const char old = client->state;
    if (state != "7") {
        client->state = state.at(0);  // the record keeps one digit character
        emit clientStateChanged(num, old, client->state);
        return;
    }
    // The row goes before the record it reads.
    m_friends.removeRecord(num);
    m_table.remove(num);
    // The record is gone by now, so a slot that looks the client up finds nothing and has only the
    // two values passed here.
    emit clientRemoved(num, old);
}

void Clients::onClientFile(QByteArrayView body) {
    WireReader r(body, 2);
    const qint32 num = r.int32();
    // Read only to move on to the result number behind it.
    r.string();  // directory
    const qint32 result = r.int32();
    r.requireComplete();
    client_info* client = m_table.find(num);
    if (!client) return;
    m_shell.setStatusText(QStringLiteral("Receiving file list from ") + DisplayText(client->name()));
    // A result number that comes again is ignored here, though the status text is set each time.
    client->addBrowsed(result);
}

}  // namespace torvane
