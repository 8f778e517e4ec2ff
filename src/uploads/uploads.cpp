#include "uploads/uploads.h"
#include "foundation/text/raw_text.h"

#include "core_link/link_hooks.h"
#include "foundation/report_list/report_list.h"
#include "foundation/text/number_text.h"
#include "foundation/wire/wire_codec.h"
#include "program/report_lists.h"
#include "program/services.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/settings.h"

#include <QStringDecoder>

namespace torvane {

namespace {
enum UploadColumn { Id = 0, Filename, Requests, Uploaded, Filesize, Uploadratio };
}

QString UploadRatioText(quint32 uploaded, quint32 size) {
    if (size == 0) return QStringLiteral("-");
    return FormatNumber(RoundHalfUp(double(uploaded) / double(size) * 100.0, 2)) + QStringLiteral(" %");
}

Uploads::Uploads(Services& services, QObject* parent)
    : QObject(parent),
      m_settings(services.settings),
      m_commands(services.commands),
      m_uploadlist(services.lists.get(QStringLiteral("uploadlist"))),
      m_sharedfileslist(services.lists.get(QStringLiteral("sharedfileslist"))),
      m_counters(services.settings) {
    services.dispatcher.add(opcode::SharedFileInfo, [this](QByteArrayView b) { SharedFileInfo(b); });
    services.dispatcher.add(opcode::SharedFileUpload, [this](QByteArrayView b) { SharedFileUpload(b); });
    services.dispatcher.add(opcode::SharedFileUnshared, [this](QByteArrayView b) { SharedFileUnshared(b); });
    services.dispatcher.add(opcode::ClientStats, [this](QByteArrayView b) { m_counters.handleClientStats(b); });

    services.hooks.onConnected(ConnectStep::Tables, [this] { m_table.clear(); });
    services.hooks.onDisconnected(DisconnectStep::TransferCounters, [this] { m_counters.resetSession(); });
    services.hooks.onDisconnected(DisconnectStep::ListRows, [this] {
        m_uploadlist.clear();
        // Its rows come from the download records, but they end with the connection too.
        m_sharedfileslist.clear();
    });
    services.hooks.onDisconnected(DisconnectStep::Tables, [this] { m_table.clear(); });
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
    if (!m_table.remove(num)) return;
    const int row = m_uploadlist.findRow(QString::number(num));
    if (row >= 0) m_uploadlist.removeRow(row);
}

}  // namespace torvane
