/*
 * Keeps the server list in step with the core's messages. Server messages, country results and
 * rebuild slices all go through UpdateServer(), which merges the change into the stored record,
 * writes the image back and adjusts the list. The list holds only server numbers and asks
 * cellText() for its texts, which reads images through the one-record cache. Connecting opens the
 * scratch file and allows look-ups; disconnecting stops them and empties the table, the rows and
 * the file. Showing all servers walks the table in timed slices.
 */
#include "servers/servers.h"

#include "core_link/link_hooks.h"
#include "foundation/console.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/report_list/report_list.h"
#include "foundation/text/raw_text.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "servers/country_flags.h"
#include "servers/networks.h"
#include "settings/settings.h"

#include <QElapsedTimer>
#include <QTimer>

namespace torvane {

namespace {

// A rebuild slice stops after this long and lets the window answer before the next one.
constexpr qint64 SliceMs = 8;

using R = SortRule;
const ListDefinition ServerListDefinition{
    "serverlist",
    {{"ID", 40, R::BuiltIn}, {"", 19, R::BuiltIn}, {"Network", 16, R::BuiltIn}, {"Address", 120, R::BuiltIn},
     {"State", 80, R::BuiltIn}, {"Users", 50, R::BuiltIn}, {"Files", 50, R::BuiltIn}, {"Info", FillWidth, R::BuiltIn}},
    ReportList::SortStyle::Toggle,
    {SvNetwork, SvAddress, SvState, SvInfo}};

// "host" or "host:port"; the whois port when none is given or it is not a port number.
WhoisEndpoint endpointOf(const QString& text) {
    WhoisEndpoint e;
    const qsizetype colon = text.lastIndexOf(':');
    bool ok = false;
    // toUInt leaves `ok` false for text that is no number. That case, port 0 and ports above 65535
    // take the else branch, where e.port keeps its default.
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    if (ok && port > 0 && port <= 65535) {
        e.host = text.left(colon).trimmed();
        e.port = quint16(port);
    } else {
        e.host = text.trimmed();
    }
    return e;
}

}  // namespace

Servers::Servers(Settings& settings, Console& console, Dispatcher& dispatcher, LinkHooks& hooks, Commands& commands,
                 const Networks& networks, const QString& programDir, QObject* parent)
    : QObject(parent),
      m_list(*MakeReportList(ServerListDefinition, this)),
      m_settings(settings),
      m_console(console),
      m_commands(commands),
      m_networks(networks),
      m_programDir(programDir.endsWith('/') ? programDir : programDir + '/'),
      m_file([&console](const QString& line) { console.addLine(line); }) {
    m_list.setRowSource(this);
    dispatcher.add(opcode::ServerInfo, [this](QByteArrayView b) { onServerInfo(b); });
    dispatcher.add(opcode::ServerState, [this](QByteArrayView b) { onServerState(b); });
    hooks.onConnected(ConnectStep::LookupThread, [this] { startLookups(); });
    hooks.onConnected(ConnectStep::ServerScratch, [this] { opened(); });
    hooks.onDisconnected(DisconnectStep::LookupThread, [this] { stopLookups(); });
    hooks.onDisconnected(DisconnectStep::NetworksAndServers, [this] { m_table.clear(); });
    hooks.onDisconnected(DisconnectStep::ListRows, [this] { m_list.clear(); });
    hooks.onDisconnected(DisconnectStep::ServerScratchDelete, [this] { closed(); });
}

Servers::~Servers() {
    stopLookups();
    // The list must not ask this object for cells once its members are being destroyed.
    m_list.setRowSource(nullptr);
}

WhoisConfig Servers::whoisConfig() const {
    WhoisConfig c;
    c.ripeNcc = endpointOf(m_settings.get(S::whoisripe));
    c.apnic = endpointOf(m_settings.get(S::whoisapnic));
    c.arin = endpointOf(m_settings.get(S::whoisarin));
    c.arinSecondSpelling = endpointOf(m_settings.get(S::whoisarin2));
    return c;
}

void Servers::startLookups() {
    // Ends a look-up thread left from before, so the next one is made with the registry settings
    // of its own time.
    stopLookups();
    m_lookupsOpen = true;
}

void Servers::queueLookup(qint32 num, const QByteArray& address) {
    if (!m_lookupsOpen) return;
    // The thread starts with the first server that needs a country, so a connection
    // without flags (or without such servers) never starts one.
    if (!m_lookup) {
        m_lookup = std::make_unique<Tthreadgetcountry>(whoisConfig());
        // A registry that fails leaves the server at "REQUEST"; the thread goes on.
        connect(m_lookup.get(), &Tthreadgetcountry::countryFound, this,
                [this](qint32 num, const QString& country) { ApplyServerCountry(num, country.toLatin1()); });
    }
    m_lookup->QueueLookup(num, address);
}

void Servers::stopLookups() {
    // Closed first, so that a later queueLookup() cannot start a new thread until startLookups()
    // runs again.
    m_lookupsOpen = false;
    if (!m_lookup) return;
    m_lookup->Stop();
    m_lookup.reset();
}

void Servers::reportMissingFlag(const QString& country, const QString& addressCell) {
    if (m_missingFlags.contains(country)) return;
    m_missingFlags.insert(country);
    for (const QString& line : FlagNotFoundLines(country, addressCell)) m_console.addLine(line);
}

void Servers::opened() {
    m_missingFlags.clear();
    m_table.clear();
    m_connected = 0;
    // A new connection may use the same server numbers, so a record cached earlier must not answer
    // for them.
    m_cacheValid = false;
    // The result isn't needed: when the file cannot be made, the store reports it and works from
    // memory.
    m_file.open(scratchPath());
}

void Servers::closed() {
    m_file.closeAndRemove();
    m_table.clear();
    m_connected = 0;
    m_cacheValid = false;
    // Sets m_rebuildNext back to -1, so a slice still waiting on its timer returns at once.
    if (rebuilding()) endRebuild();
}

std::optional<server_info> Servers::record(qint32 num) const {
    const server_info* s = cached(num);
    if (!s) return std::nullopt;
    return *s;
}

// Returns a pointer to the single cached record, or null when the number has no entry. The next
// cached() for another server or the next UpdateServer() changes what it points to, so copy
// whatever must last longer, as record() does.
const server_info* Servers::cached(qint32 num) const {
    if (m_cacheValid && m_cache.num == num) return &m_cache;
    const ServerEntry* entry = m_table.find(num);
    if (!entry) return nullptr;
    m_cache = ServerFromImage(m_file.read(entry->position, ServerImageSize));
    m_cacheValid = true;
    return &m_cache;
}

void Servers::onServerInfo(QByteArrayView body) {
    server_borrowed s;
    if (!ReadServerInfo(body, s)) throw DecodeError("server record cut short");
    // The moved texts still point into the packet and into s.room, so `s` has to live until
    // UpdateServer() returns.
    UpdateServer(std::move(s.info), true);
}

void Servers::onServerState(QByteArrayView body) {
    // A state message passes full = false, which leaves the address, name, counts and other such
    // fields as stored.
    if (std::optional<server_info> s = DecodeServerState(body)) UpdateServer(std::move(*s), false);
    else throw DecodeError("server state cut short");
}

void Servers::UpdateServer(server_info in, bool full) {
    if (!m_file.isOpen()) return;
    server_info work;
    qint64 position;
    if (const ServerEntry* entry = m_table.find(in.num)) {
        position = entry->position;
        // The record leaves the cache (which cached() fills) while it changes; cached()
        // reads it again from its image.
        cached(in.num);
        // `work` may take texts that borrow the packet's bytes. Moving the record out and marking
        // the cache invalid keeps those texts from staying in m_cache after the packet is gone.
        work = std::move(m_cache);
        m_cacheValid = false;
    } else {
        // A new server's place is the end of the images, so a login's new servers fill the waiting
        // run in order. The place of a removed server is not used again.
        position = m_file.end();
        m_table.append(in.num, position);
        work.num = in.num;
    }
    const bool wasConnected = work.inState('4');
    // An empty state means the caller brought none, as with a country result, and the stored one
    // stays.
    if (!in.state.isEmpty()) work.state = std::move(in.state);
    if (full) {
        work.network = in.network;
        work.address = std::move(in.address);
        work.port = in.port;
        work.name = std::move(in.name);
        work.description = std::move(in.description);
        work.users = in.users;
        work.files = in.files;
        work.score = in.score;
    }
    // Counts the change, not the state: 1 to 4 adds one, 4 to 1 takes one off, 4 to 4 adds
    // nothing. It comes before the return for state 7, so a connected server that is removed is
    // taken off too.
    m_connected += int(work.inState('4')) - int(wasConnected);

    int row = m_list.findRecord(in.num);
    // An inactive server loses its row even while all servers are shown; in that case it gets a
    // new one at the end of this method, unless its state is 7.
    if (row >= 0 && !work.isActive()) {
        m_list.removeRecord(in.num);
        row = -1;
    }
    // Returns before the image is written, so state 7 never reaches the file. An old image stays
    // there, but no entry leads to it.
    if (work.inState('7')) {
        m_table.remove(in.num);
        m_cacheValid = false;
        return;
    }
    if (!in.country.isEmpty()) work.country = CutToRoom(in.country, 20);
    if (m_settings.get(S::displayflags) && work.country.isEmpty() && work.isActive()) {
        // The lookup outlives the record, whose texts may be the packet's.
        queueLookup(work.num, QByteArray(work.address.constData(), work.address.size()));
        // Stored with the record, this text makes the country non-empty, so later updates don't
        // queue the same look-up again. An empty answer leaves it in place.
        work.country = "REQUEST";
    }
    // Written before the list hears of the change, because the list's cells are read back from
    // this image.
    m_file.writeMade(position, ServerImageSize, [&work](char* image) { PutServerImage(work, image); });
    queueFlush();
    const bool shown = m_showAll || work.isActive();

    if (!shown) return;
    // During a rebuild slice new rows are only collected; flushNewRows() adds them in one batch.
    if (row >= 0) m_list.recordChanged(in.num);
    else if (m_inSlice) m_newRows.append(in.num);
    else m_list.addRecordRow(in.num);
    m_list.requestSort();
}

// A burst's images go to disk together once the event loop turns again.
void Servers::queueFlush() {
    // One timer serves a whole burst. Nothing waits when the image went straight to disk or to
    // memory, and if the file closes before the timer fires, flush() finds an empty run.
    if (m_flushQueued || m_file.waitingBytes() == 0) return;
    m_flushQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_flushQueued = false;
        m_file.flush();
    });
}

void Servers::ApplyServerCountry(qint32 num, const QByteArray& country) {
    server_info s;
    // With the state left empty and full = false, the country is the only field UpdateServer()
    // takes over for a known server.
    s.num = num;
    s.country = CutToRoom(country, 20);
    UpdateServer(std::move(s), false);
}

QString Servers::cellText(qint64 id, int column) const {
    // The id of a row is its server number. The cells of one row share the cached record, so
    // painting a row takes one read of its image.
    const server_info* s = cached(qint32(id));
    if (!s) return {};
    switch (column) {
    case SvId: return QString::number(s->num);
    case SvCountry: return DisplayText(s->country);
    case SvNetwork: return m_networks.networkNameText(s->network);
    case SvAddress: return DisplayText(s->address) + ':' + QString::number(s->port);
    case SvState: return ServerStateText(s->state);
    case SvUsers: return QString::number(s->users);
    case SvFiles: return QString::number(s->files);
    case SvInfo: return DisplayText(s->name) + '[' + DisplayText(s->description) + ']';
    default: return {};
    }
}

// ---- show all ------------------------------------------------------------------------

void Servers::toggleShowAll() {
    if (rebuilding()) return;  // the menu item is disabled meanwhile
    m_showAll = !m_showAll;
    // Switching off starts from an empty list, and the rebuild adds the active servers again.
    // Switching on keeps the rows, which the rebuild finds and refreshes.
    if (!m_showAll) m_list.clear();
    // Set before the signal, so rebuilding() is already true for whoever receives it.
    m_rebuildNext = 0;
    emit rebuildingChanged(true);
    rebuildSlice();
}

void Servers::rebuildSlice() {
    if (!rebuilding()) return;
    QElapsedTimer slice;
    slice.start();
    // Read anew in each slice, so servers that arrived between slices are walked too.
    const int n = m_table.count();
    m_inSlice = true;
    while (m_rebuildNext < n) {
        const int i = m_rebuildNext++;
        emit rebuildProgress(QStringLiteral("Updating Serverlist...(%1/%2)").arg(i + 1).arg(n));
        if (!m_file.isOpen()) break;
        const ServerEntry entry = m_table.at(i);
        const server_info s = ServerFromImage(m_file.read(entry.position, ServerImageSize));
        // Puts the record where UpdateServer() looks for it, which saves a second read of the same
        // image.
        m_cache = s;
        m_cacheValid = true;
        // The record is merged with itself, so its fields and the connected count stay the same.
        // What this call brings is the row and, if flags are shown and the country is still empty,
        // a look-up.
        UpdateServer(s, true);
        // State 7 is never stored, so an entry never leaves the table during the rebuild.
        if (slice.elapsed() >= SliceMs && m_rebuildNext < n) {
            // Messages handled between slices must add their rows directly, since no slice is
            // there to flush them.
            m_inSlice = false;
            flushNewRows();
            QTimer::singleShot(0, this, &Servers::rebuildSlice);
            return;
        }
    }
    endRebuild();
}

void Servers::flushNewRows() {
    if (m_newRows.isEmpty()) return;
    m_list.addRecordRows(m_newRows);
    m_newRows.clear();
    m_list.requestSort();
}

void Servers::endRebuild() {
    m_inSlice = false;
    flushNewRows();
    // Reset before the signal, so its receivers see rebuilding() as false and may start another
    // toggle.
    m_rebuildNext = -1;
    emit rebuildingChanged(false);
}

// ---- popup menu ------------------------------------------------------------------------

void Servers::forSelected(void (Commands::*command)(qint32)) {
    // The selection gives row positions, while the commands take server numbers, which are the
    // record ids.
    for (int row : m_list.selectedRows()) (m_commands.*command)(qint32(m_list.recordId(row)));
}

void Servers::connectSelected() { forSelected(&Commands::ConnectServer); }
void Servers::disconnectSelected() { forSelected(&Commands::DisconnectServer); }
void Servers::removeSelected() { forSelected(&Commands::RemoveServer); }
void Servers::connectMore() { m_commands.ConnectMoreServers(); }
void Servers::removeOld() { m_commands.RemoveOldServers(); }

}  // namespace torvane
