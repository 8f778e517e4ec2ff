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

namespace torvane {

namespace {
enum UploadColumn { Id = 0, Filename, Requests, Uploaded, Filesize, Uploadratio };

using R = SortRule;
const ListDefinition UploadListDefinition{
    "uploadlist",
    {{"ID", 50, R::Size}, {"Filename", FillWidth, R::Text}, {"Requests", 69, R::Size},
     {"Uploaded", 80, R::Size}, {"Filesize", 70, R::Size}, {"Uploadratio", 70, R::Size}}};
const ListDefinition SharedFilesListDefinition{
    "sharedfileslist", {{"ID", 50, R::Size}, {"Filename", FillWidth, R::Text}, {"FileSize", 80, R::Text}}};
}  // namespace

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
}

QString Uploads::sizeText(quint32 bytes) const {
    return SizeText(bytes, m_settings.get(S::sizeinbyte));
}

void Uploads::RefreshList() { m_commands.RefreshUploads(); }

void Uploads::SharedFileInfo(QByteArrayView body) {
    const shared_info decoded = DecodeSharedFileInfo(body);
    const shared_info* entry = m_table.add(decoded);
    if (!entry) return;  // a known file keeps its first description
    m_uploadlist.addRow(QString::number(entry->num),
                        {DisplayText(entry->name), QString::number(entry->requests), sizeText(entry->uploaded),
                         sizeText(entry->size), UploadRatioText(entry->uploaded, entry->size)});
}

void Uploads::SharedFileUpload(QByteArrayView body) {
    WireReader in(body, 2);
    const qint32 num = in.int32();
    const auto uploaded = quint32(in.int64());
    const qint32 requests = in.int32();
    in.requireComplete();
    shared_info* entry = m_table.find(num);
    if (!entry) return;
    entry->uploaded = uploaded;
    entry->requests = requests;
    const int row = m_uploadlist.findRow(QString::number(num));
    if (row < 0) return;
    m_uploadlist.setText(row, Requests, QString::number(requests));
    m_uploadlist.setText(row, Uploaded, sizeText(uploaded));
    m_uploadlist.setText(row, Uploadratio, UploadRatioText(uploaded, entry->size));
}

void Uploads::SharedFileUnshared(QByteArrayView body) {
    WireReader in(body, 2);
    const qint32 num = in.int32();
    in.requireComplete();
    if (!m_table.remove(num)) return;
    const int row = m_uploadlist.findRow(QString::number(num));
    if (row >= 0) m_uploadlist.removeRow(row);
}

}  // namespace torvane
