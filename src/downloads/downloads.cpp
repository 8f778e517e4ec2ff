/*
 * Decodes the core's file messages into one FileTable and keeps the running, finished and shared
 * lists, the details strip and the source list in step with it. A FileInfo record goes to a branch
 * by its state digit, which stores it and moves its row between lists; progress and source
 * messages change the stored record in place. The lists identify files by number and read their
 * texts from the table, so a record is stored before its row is added or repainted, and a
 * cancelled file's rows leave before its record. Client signals adjust the source counters, and
 * the link hooks empty rows and records between connections.
 */
#include "downloads/downloads.h"

#include "clients/clients.h"
#include "core_link/core_connection.h"
#include "core_link/link_hooks.h"
#include "downloads/download_commands.h"
#include "downloads/file_messages.h"
#include "downloads/file_texts.h"
#include "foundation/clock.h"
#include "foundation/console.h"
#include "foundation/prompter.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/text/number_text.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "servers/network_icons.h"
#include "servers/networks.h"
#include "settings/settings.h"

#include <QPainter>
#include <limits>

namespace torvane {

namespace {

// Finished and shared lists: ID, Filename, FileSize.
constexpr int PlainFilename = 1;

using R = SortRule;
// The columns stand in the order of the DlColumn enum, which the rest of the class uses as
// indexes: a column inserted here needs its enumerator at the same place.
const ListDefinition RunningListDefinition{
    "dllist",
    {{"ID", 30, R::BuiltIn}, {"Network", 60, R::BuiltIn}, {"Filename", FillWidth, R::BuiltIn},
     {"Chunks", 100, R::BuiltIn}, {"Percent", 50, R::BuiltIn}, {"Availibility", 50, R::BuiltIn},
     {"Downloaded", 80, R::BuiltIn}, {"FileSize", 80, R::BuiltIn}, {"Rate", 70, R::BuiltIn},
     {"Srcs", 40, R::BuiltIn}, {"Time", 70, R::BuiltIn}},
    ReportList::SortStyle::Toggle,
    {DlNetwork, DlFilename}};
// Filename has to stay at index PlainFilename (1), because finishedBranch and rowName read the
// name from that column.
const ListDefinition FinishedListDefinition{
    "downloaded",
    {{"ID", 30, R::Size}, {"Filename", FillWidth, R::Text}, {"FileSize", 80, R::Text}},
    ReportList::SortStyle::FlagPerColumn,
    {PlainFilename}};
// FillSourceList adds its rows in this column order. The first column, untitled and 1 wide,
// carries the client's number.
const ListDefinition UsersListDefinition{
    "users",
    {{"", 1, R::Size}, {"User", FillWidth, R::Text}, {"State", 100, R::Text}},
    ReportList::SortStyle::FlagPerColumn,
    {1, 2}};

}  // namespace

// Members are built in the order the header declares them, so m_files exists before the three
// FileRows that are given it. The lambda in networkName holds a reference, so `networks` has to
// outlive this object.
Downloads::Downloads(Settings& settings, Console& console, Clock& clock, Commands& commands, Prompter& prompter,
                     Dispatcher& dispatcher, LinkHooks& hooks, const CoreConnection& connection,
                     const Networks& networks, Clients& clients, ReportList& sharedfileslist, QObject* parent)
    : QObject(parent),
      networkName([&networks](qint32 num) { return networks.displayName(num); }),
      networkIcon(NetworkIconFor),
      m_settings(settings),
      m_console(console),
      m_clock(clock),
      m_commands(commands),
      m_connection(connection),
      m_clients(clients.table()),
      m_running(*MakeReportList(RunningListDefinition, this)),
      m_finished(*MakeReportList(FinishedListDefinition, this)),
      m_shared(sharedfileslist),
      m_users(*MakeReportList(UsersListDefinition, this)),
      m_runningRows(FileRows::Layout::Running, m_files, settings, networkName),
      m_finishedRows(FileRows::Layout::Plain, m_files, settings),
      m_sharedRows(FileRows::Layout::Plain, m_files, settings) {
    // The three lists get their texts from these row sources. The users list has none, since
    // FillSourceList hands it finished texts.
    m_running.setRowSource(&m_runningRows);
    m_finished.setRowSource(&m_finishedRows);
    m_shared.setRowSource(&m_sharedRows);
    dispatcher.add(opcode::FileInfo, [this](QByteArrayView b) { onFileInfo(b); });
    dispatcher.add(opcode::FileDownloaded, [this](QByteArrayView b) { onFileDownloaded(b); });
    dispatcher.add(opcode::FileAvailability, [](QByteArrayView) {});  // accepted, not read
    dispatcher.add(opcode::FileAddSource, [this](QByteArrayView b) { onFileAddSource(b); });

    // The signal carries both states because the counters are moved by the difference: the old
    // state is counted out and the new one in, without a walk over all clients.
    connect(&clients, &Clients::clientStateChanged, this, [this](qint32 client, char oldState, char newState) {
        showSourceCounts(m_files.sourceStateChanged(client, oldState, newState));
    });
    connect(&clients, &Clients::clientRemoved, this, [this](qint32 client, char lastState) {
        showSourceCounts(m_files.sourceRemoved(client, lastState));
    });

    hooks.onConnected(ConnectStep::Tables, [this] { m_files.clear(); });
    // Rows and records are emptied in separate disconnect steps, because the rows take their texts
    // from the records.
    hooks.onDisconnected(DisconnectStep::ListRows, [this] { emptyAll(); });
    hooks.onDisconnected(DisconnectStep::Tables, [this] { m_files.clear(); });

    auto* selection = m_running.selectionModel();
    // A change of selection passes true, which also lets dllistSelectItem sweep out rows without a
    // caption; the refreshes made by the program pass false.
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { dllistSelectItem(true); });
    connect(&settings, &Settings::changed, this, [this](SettingId name) {
        if (name == S::showusers && !m_settings.get(S::showusers)) {
            m_users.clear();
        } else if (name == S::usechunkbars || name == S::usefadeeffect) {
            // The cached pictures were drawn in the other style.
            for (int i = 0; i < m_files.count(); ++i) m_files.at(i).chunk_image = QImage();
            repaintAll();
        } else if (name == S::colorlists || name == S::shownetico) {
            repaintAll();
        }
    });
    // Makes the first details image at the default 217 by 23 size, so that details() has a picture
    // before anything is selected.
    clearDetails();
    // Made last because the commands receive this object and may find all its lists and tables in
    // place.
    m_menus = std::make_unique<DownloadCommands>(commands, prompter, *this);
}

Downloads::~Downloads() {
    // The shared list belongs to the uploads and may outlive these rows' source.
    m_shared.setRowSource(nullptr);
    // These two lists are children of this object and are deleted by the QObject destructor, after
    // the FileRows members are already gone. Without the detaching they would be left with a
    // pointer to a destroyed source.
    m_running.setRowSource(nullptr);
    m_finished.setRowSource(nullptr);
}

// Goes through the record numbers and reports each one as changed; a row with a negative id has no
// record and is passed over.
void Downloads::repaintAll() {
    for (int r = 0; r < m_running.count(); ++r) {
        const qint64 id = m_running.recordId(r);
        if (id >= 0) m_running.recordChanged(id);
    }
}

// ---- FileInfo ------------------------------------------------------------------------

void Downloads::onFileInfo(QByteArrayView body) {
    // Decoding comes before any change to the table, so the stored record is touched only once the
    // whole message has been read.
    auto fresh = std::make_unique<file_info>(DecodeFileInfo(body));
    const qint32 num = fresh->num;
    const file_info* known = m_files.find(num);
    // The old state has to be read now: the branches replace the record `known` points to. A file
    // first heard of as finished gives false here, and so no downloadCompleted.
    const bool wasRunning = known && known->isRunning();
    // An unknown file is entered as a copy, so the branches can rely on find() and replace()
    // meeting an entry. With an unlisted state digit the record stays in the table without a row.
    if (!known) m_files.append(std::make_unique<file_info>(*fresh));
    switch (fresh->state) {
    case '0':
    case '1': runningBranch(std::move(fresh)); break;
    case '2': finishedBranch(std::move(fresh), wasRunning); break;
    case '3': sharedBranch(std::move(fresh)); break;
    case '4': cancelledBranch(num); break;
    default: break;
    }
    // The branch may have moved or removed rows, so the selection is read afresh. The flag keeps
    // dllistSelectItem from rebuilding the source list each time a record arrives for the selected
    // file.
    const int selected = m_running.selectedRows().value(0, -1);
    if (selected >= 0 && m_running.recordId(selected) == num) {
        m_refreshingDetails = true;
        dllistSelectItem(false);
        m_refreshingDetails = false;
    }
    m_running.requestSort();
}

void Downloads::runningBranch(std::unique_ptr<file_info> fresh) {
    const qint32 num = fresh->num;
    fresh->last_info_time = m_clock.now();
    fresh->refresh_count = 0;
    // The entry exists, because onFileInfo has just added it if it was new. Its name index,
    // perhaps picked by the user, must be read before keepRecord puts the fresh record in its
    // place.
    const file_info& old = *m_files.find(num);
    fresh->name_index = ChooseNameIndex(*fresh, old.name_index);
    keepRecord(std::move(fresh));
    // Every cell may have changed, the chunk graph too.
    if (m_running.findRecord(num) >= 0) m_running.recordChanged(num);
    else m_running.addRecordRow(num);
}

// The record takes the place of the file's entry and keeps what the client messages and
// the drawing gathered for it.
file_info& Downloads::keepRecord(std::unique_ptr<file_info> fresh) {
    const file_info& old = *m_files.find(fresh->num);
    // Copying the list shares its data, by which FileTable::replace recognises an unchanged source
    // list and leaves the index alone. The name index is not carried over here; runningBranch sets
    // it beforehand.
    fresh->sources = old.sources;
    fresh->reserved_list = old.reserved_list;
    fresh->chunk_image = old.chunk_image;
    fresh->source_count = old.source_count;
    fresh->connected_count = old.connected_count;
    return m_files.replace(std::move(fresh));
}

void Downloads::finishedBranch(std::unique_ptr<file_info> fresh, bool wasRunning) {
    const qint32 num = fresh->num;
    // The file leaves the running list before its record changes. The fresh record does not pass
    // through keepRecord, so it starts with no sources and zero counters, and replace() takes the
    // old sources out of the index.
    m_running.removeRecord(num);
    fresh->rate = QByteArrayLiteral("0");
    m_files.replace(std::move(fresh));
    int row = m_finished.findRecord(num);
    if (row >= 0) {
        m_finished.recordChanged(num);
    } else {
        m_finished.addRecordRow(num);
        row = m_finished.findRecord(num);
    }
    // The name is read from the row, so this has to follow both the replacing of the record and
    // the adding of the row.
    if (wasRunning && row >= 0) emit downloadCompleted(num, m_finished.text(row, PlainFilename));
}

void Downloads::sharedBranch(std::unique_ptr<file_info> fresh) {
    const qint32 num = fresh->num;
    // The file can come from either list, so both are told to drop it. If a shared row already
    // exists, the fresh record is then discarded and the table keeps the stored one.
    m_finished.removeRecord(num);
    m_running.removeRecord(num);
    // A shared row shows the file as it was first told shared.
    if (m_shared.findRecord(num) >= 0) return;
    keepRecord(std::move(fresh));
    m_shared.addRecordRow(num);
}

void Downloads::cancelledBranch(qint32 num) {
    // The rows go before the record they read.
    m_finished.removeRecord(num);
    m_running.removeRecord(num);
    m_shared.removeRecord(num);
    m_files.remove(num);
}

// ---- FileDownloaded --------------------------------------------------------------------

void Downloads::onFileDownloaded(QByteArrayView body) {
    const FileProgress p = DecodeFileDownloaded(body);
    // A negative or unknown number leaves `file` null; the message then changes no record.
    file_info* file = p.num < 0 ? nullptr : m_files.find(p.num);
    if (file) {
        file->last_info_time = m_clock.now();
        file->refresh_count = 0;
        file->downloaded = p.downloaded;
        // Only more bytes than the file has set this off: with a size of 1000, a count of 1000
        // passes and 1001 asks the core to verify. The check uses the count just stored, and
        // finished files are left out by isRunning().
        if (m_settings.get(S::autoverifyallchunks) && file->downloaded > file->size
            && file->isRunning()) {
            m_commands.VerifyAllChunks(file->num);
            m_console.addLine(QStringLiteral("Error: Downloaded filesize for file number %1 is bigger than "
                                                      "real filesize. Doing a auto \"Verify all chunks\" to this file.")
                                           .arg(file->num));
        }
        file->rate = StoreRateText(p.rate);
    }
    if (file) m_running.recordChanged(p.num);
    m_running.requestSort();
}

// ---- sources ---------------------------------------------------------------------------

void Downloads::onFileAddSource(QByteArrayView body) {
    // The reader starts at offset 2, past the opcode, then takes the file number and the client
    // number.
    WireReader r(body, 2);
    const qint32 fileNum = r.int32();
    const qint32 clientNum = r.int32();
    r.requireComplete();
    const client_info* client = m_clients.find(clientNum);
    // The client must already be in the client table, since its state decides how the source is
    // counted. A pair naming an unknown client, or one in state 7, is dropped.
    if (!client || client->state == '7' || fileNum < 0) return;
    file_info* file = m_files.find(fileNum);
    // addSource returns false for a client already listed, so a repeated message neither counts
    // twice nor repaints.
    if (!file || !m_files.addSource(*file, clientNum, client->state)) return;
    // One file, and a login brings hundreds of thousands of these: no list for it.
    m_running.recordChanged(file->num, DlSrcs);
    m_running.requestSort();
}

// The Srcs cells of the running rows of `files` show their counters.
void Downloads::showSourceCounts(const QList<file_info*>& files) {
    for (const file_info* file : files) m_running.recordChanged(file->num, DlSrcs);
    if (!files.isEmpty()) m_running.requestSort();
}

// ---- details and sources ---------------------------------------------------------------

void Downloads::setDetailsImageSize(const QSize& size) {
    // An empty size is ignored and the last usable one kept. A new size redraws the picture at
    // once through dllistSelectItem.
    if (size.isEmpty() || size == m_detailsSize) return;
    m_detailsSize = size;
    dllistSelectItem(false);
}

// The picture is made again only when the control's size changed: every disconnect and
// every deselection blanks it.
void Downloads::blankDetailsImage() {
    if (m_details.image.size() != m_detailsSize) m_details.image = QImage(m_detailsSize, QImage::Format_RGB32);
    // A newly made QImage holds undefined pixels, so the fill is needed after a change of size as
    // well as for wiping the old picture.
    m_details.image.fill(Qt::white);
}

// Changes the stored details without emitting detailsChanged; dllistSelectItem and emptyAll emit
// it after the call.
void Downloads::clearDetails() {
    blankDetailsImage();
    m_details.names = {QStringLiteral("???")};
    m_details.nameIndex = 0;
    m_details.availability = m_details.md4 = m_details.highestSourceCount = QStringLiteral("???");
    m_details.chunkCaption = QStringLiteral("Chunk of selected file (?/?)");
    m_users.clear();
    m_details.summary.clear();
}

// Rebuilds the details from the first selected row. No selection resets them, while a row without
// a caption or without a file leaves them as they are.
void Downloads::dllistSelectItem(bool byUser) {
    int row = m_running.selectedRows().value(0, -1);
    if (row < 0) {
        clearDetails();
        emit detailsChanged();
        return;
    }
    if (m_running.caption(row).isEmpty()) return;
    if (byUser && m_running.findRow(QString()) >= 0) {
        // Removing rows shifts the ones below, so the record number is kept and the row looked up
        // again: with row 0 removed, a selection at row 3 is found at row 2.
        const qint64 keep = m_running.recordId(row);
        m_running.removeRowsIf([this](int r) { return m_running.caption(r).isEmpty(); });
        row = m_running.findRecord(keep);
    }
    file_info* file = fileOfRow(m_running, row);
    if (!file) return;

    const ChunkCounts counts =
        CountChunks(file->chunks, file->availability, m_settings.get(S::userelav));
    blankDetailsImage();  // a file without chunks leaves no picture of the last one
    {
        // The inner block ends the painter before detailsChanged lets others read the image.
        QPainter painter(&m_details.image);
        m_graphs.DrawChunkImage(*file, painter, m_details.image.rect(), graphStyle());
    }
    m_details.names.clear();
    for (const QByteArray& n : file->names) m_details.names << DisplayText(n);
    if (m_details.names.isEmpty()) m_details.names << QStringLiteral("unknown");
    // An index outside the names falls back to 0: with three names 2 stands and 3 becomes 0. A
    // file without names shows the single entry "unknown" at 0.
    m_details.nameIndex = file->name_index >= 0 && file->name_index < file->names.size() ? file->name_index : 0;
    m_details.availability = AvailabilityText(counts);
    m_details.chunkCaption = QStringLiteral("Chunk of selected file (%1/%2)").arg(counts.done).arg(counts.chunks);
    m_details.md4 = QString::fromLatin1(file->md4);
    m_details.highestSourceCount = QString::number(counts.highest) + QStringLiteral(" srcs");
    if (m_settings.get(S::showusers) && !m_refreshingDetails) FillSourceList(*file, false);
    emit detailsChanged();
}

void Downloads::filenameChange(int index) {
    const int row = m_running.selectedRows().value(0, -1);
    if (row < 0) return;
    file_info* file = fileOfRow(m_running, row);
    if (!file) return;
    // The choice is stored in the record, from where runningBranch passes it to ChooseNameIndex
    // when the next record arrives.
    file->name_index = index;
    m_running.recordChanged(file->num, DlFilename);
    m_running.requestSort();
}

// Walks the client table, not the file's source list, and asks the index about each client, so
// rows come in client order. With `silent` set only the stored counters are renewed; the list and
// the summary stay untouched.
void Downloads::FillSourceList(file_info file, bool silent) {
    const int listed = int(file.sources.size());
    int sources = 0, connected = 0, transferring = 0;
    if (!silent) m_users.clear();
    QList<QStringList> rows;  // added in one batch, so the list repaints once
    const bool onlyGood = m_settings.get(S::onlygoodusersinlist);
    for (int i = 0; i < m_clients.count(); ++i) {
        const client_info& c = m_clients.at(i);
        if (c.num < 0 || !m_files.hasSource(file, c.num) || c.state == '6' || c.state == '7') continue;
        ++sources;
        const char state = c.state == '\0' ? '0' : c.state;  // a client never given a state reads as "Not Connected"
        // Hiding unconnected clients affects the rows alone; they were counted in `sources` above.
        if (!silent && !(onlyGood && state == '0'))
            rows.append({QString::number(c.num), DisplayText(c.name()), ClientStateText(state)});
        if (state == '3' || state == '5') ++connected;
        if (state == '3') ++transferring;
    }
    if (!silent) m_users.appendRowTexts(rows);
    // `file` is a copy, so the counters are written to the table's own entry, if it still exists.
    // The stored connected_count takes state 3 only, as the table's own counting does.
    if (file_info* entry = m_files.find(file.num)) {
        entry->source_count = sources;
        entry->connected_count = transferring;
    }
    if (!silent) {
        // Sources in states 3, 5, 0 and 6 read "Connected to 2 of 3 (4) locations": 3 and 5 are
        // connected, 6 is left out of the middle number, and the last is the length of the source
        // list.
        m_details.summary = QStringLiteral("Connected to %1 of %2 (%3) locations").arg(connected).arg(sources).arg(listed);
        emit detailsChanged();
    }
}

// ---- drawing ---------------------------------------------------------------------------

ChunkGraphStyle Downloads::graphStyle() const {
    return {m_settings.get(S::usechunkbars),
            m_settings.get(S::usefadeeffect)};
}

bool Downloads::drawingSuspended() const { return m_connection.shuttingDown(); }

qint32 Downloads::fileNumOfRow(const ReportList& list, int row) const {
    const qint64 id = list.recordId(row);
    // Record ids are 64 bits wide and file numbers 32. An id such as 2147483648 gives -1 instead
    // of wrapping round to some other number.
    return id >= 0 && id <= std::numeric_limits<qint32>::max() ? qint32(id) : -1;
}

file_info* Downloads::fileOfRow(const ReportList& list, int row) {
    const qint32 num = fileNumOfRow(list, row);
    return num < 0 ? nullptr : m_files.find(num);
}

QByteArray Downloads::rowName(const ReportList& list, int row) const {
    // Bytes stored with the row are preferred, since the displayed text may not turn back into the
    // bytes the core sent.
    const QVariant raw = list.rowData(row, ReportList::OwnerRole);
    if (raw.isValid()) return raw.toByteArray();
    return list.text(row, &list == &m_running ? DlFilename : PlainFilename).toUtf8();
}

std::optional<QColor> Downloads::rowTextColour(int row) const {
    // No value means the row gets no colour from here: the setting is off or the row has no file.
    if (!m_settings.get(S::colorlists)) return {};
    const qint32 num = fileNumOfRow(m_running, row);
    const file_info* file = num < 0 ? nullptr : m_files.find(num);
    if (!file) return {};
    return RowTextColour(*file);
}

void Downloads::drawChunkCell(int row, QPainter& painter, const QRect& rect) {
    if (file_info* file = fileOfRow(m_running, row)) m_graphs.DrawChunkImage(*file, painter, rect, graphStyle());
}

void Downloads::emptyAll() {
    m_running.clear();
    m_finished.clear();
    m_shared.clear();
    m_users.clear();
    // Resets the strip directly, so it does not depend on whether clearing the running list
    // reports a change of selection.
    clearDetails();
    emit detailsChanged();
}

}  // namespace torvane
