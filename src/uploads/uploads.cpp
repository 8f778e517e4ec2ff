/*
 * Turns the core's messages about shared files into table records and rows of the upload list. The
 * dispatcher hands each body to a handler, which decodes it, updates the table and tells the list
 * which row or cells changed; the list gets its texts back through cellText. ClientStats bodies go
 * on to the transfer counters. Connection hooks empty the table, the rows and the session
 * counters, so nothing carries over to the next connection.
 */
#include "uploads/uploads.h"
#include "foundation/text/raw_text.h"

#include "core_link/link_hooks.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/text/number_text.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/settings.h"

#include <QStringDecoder>
#include <limits>

namespace torvane {

namespace {
// The values are column positions and must keep the order of UploadListDefinition below.
enum UploadColumn { Id = 0, Filename, Requests, Uploaded, Filesize, Uploadratio };

using R = SortRule;
const ListDefinition UploadListDefinition{
    "uploadlist",
    {{"ID", 50, R::Size}, {"Filename", FillWidth, R::Text}, {"Requests", 69, R::Size},
     {"Uploaded", 80, R::Size}, {"Filesize", 70, R::Size}, {"Uploadratio", 70, R::Size}},
    ReportList::SortStyle::FlagPerColumn,
    {1}};
const ListDefinition SharedFilesListDefinition{
    "sharedfileslist",
    {{"ID", 50, R::Size}, {"Filename", FillWidth, R::Text}, {"FileSize", 80, R::Text}},
    ReportList::SortStyle::FlagPerColumn,
    {1}};
}  // namespace

// Gives the uploaded bytes as a percentage of the size: 50 of 200 is 25 %, and 300 of 200 is 150
// %. A size of 0 gives a dash instead of a division by zero.
QString UploadRatioText(quint32 uploaded, quint32 size) {
    if (size == 0) return QStringLiteral("-");
    return FormatNumber(RoundHalfUp(double(uploaded) / double(size) * 100.0, 2)) + QStringLiteral(" %");
}

Uploads::Uploads(Settings& settings, Commands& commands, Dispatcher& dispatcher, LinkHooks& hooks, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_commands(commands),
      m_uploadlist(*MakeReportList(UploadListDefinition, this)),
      m_sharedfileslist(*MakeReportList(SharedFilesListDefinition, this)),
      m_counters(settings) {
    dispatcher.add(opcode::SharedFileInfo, [this](QByteArrayView b) { SharedFileInfo(b); });
    dispatcher.add(opcode::SharedFileUpload, [this](QByteArrayView b) { SharedFileUpload(b); });
    dispatcher.add(opcode::SharedFileUnshared, [this](QByteArrayView b) { SharedFileUnshared(b); });
    dispatcher.add(opcode::ClientStats, [this](QByteArrayView b) { m_counters.handleClientStats(b); });

    hooks.onConnected(ConnectStep::Tables, [this] { m_table.clear(); });
    hooks.onDisconnected(DisconnectStep::TransferCounters, [this] { m_counters.resetSession(); });
    hooks.onDisconnected(DisconnectStep::ListRows, [this] {
        m_uploadlist.clear();
        // Its rows come from the download records, but they end with the connection too.
        m_sharedfileslist.clear();
    });
    hooks.onDisconnected(DisconnectStep::Tables, [this] { m_table.clear(); });
    m_uploadlist.setRowSource(this);
}

// Detaches the list before the members are destroyed, so it can no longer ask this object for cell
// texts.
Uploads::~Uploads() { m_uploadlist.setRowSource(nullptr); }

QString Uploads::cellText(qint64 id, int column) const {
    // Row ids have 64 bits but core numbers 32. Without the range check the cast could turn
    // 4294967301 into 5 and show another file's data.
    const shared_info* entry =
        id < 0 || id > std::numeric_limits<qint32>::max() ? nullptr : m_table.find(qint32(id));
    if (!entry) return {};
    switch (column) {
    case Id: return QString::number(entry->num);
    case Filename: return DisplayText(entry->name);
    case Requests: return QString::number(entry->requests);
    case Uploaded: return sizeText(entry->uploaded);
    case Filesize: return sizeText(entry->size);
    case Uploadratio: return UploadRatioText(entry->uploaded, entry->size);
    default: return {};
    }
}

QString Uploads::sizeText(quint32 bytes) const {
    return SizeText(bytes, m_settings.get(S::sizeinbyte));
}

void Uploads::RefreshList() { m_commands.RefreshUploads(); }

void Uploads::SharedFileInfo(QByteArrayView body) {
    const shared_info decoded = DecodeSharedFileInfo(body);
    // The record goes in before its row, because the row's texts are read from the table.
    const shared_info* entry = m_table.add(decoded);
    if (!entry) return;  // a known file keeps its first description
    m_uploadlist.addRecordRow(entry->num);
}

// Reads the whole body before touching the record, so a body cut short leaves the old counters.
// Numbers not in the table are ignored.
void Uploads::SharedFileUpload(QByteArrayView body) {
    WireReader in(body, 2);
    const qint32 num = in.int32();
    // Keeps the low 32 bits: a counter of 4294967396 is stored as 100.
    const auto uploaded = quint32(in.int64());
    const qint32 requests = in.int32();
    in.requireComplete();
    shared_info* entry = m_table.find(num);
    if (!entry) return;
    entry->uploaded = uploaded;
    entry->requests = requests;
    // Rows stay where they are until the next sort.
    for (int column : {Requests, Uploaded, Uploadratio}) m_uploadlist.recordChanged(num, column);
}

void Uploads::SharedFileUnshared(QByteArrayView body) {
    WireReader in(body, 2);
    const qint32 num = in.int32();
    in.requireComplete();
    // The row goes before the record it reads.
    m_uploadlist.removeRecord(num);
    m_table.remove(num);
}

}  // namespace torvane
