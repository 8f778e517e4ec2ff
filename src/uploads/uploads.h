#pragma once
// The uploads subsystem: the SharedTable with the upper list of the Uploads view
// (uploadlist, record rows whose cells come from the table), the "Refresh list" action
// and the core's transfer counters.

#include "foundation/report_list/report_row_source.h"
#include "uploads/shared_table.h"
#include "uploads/transfer_counters.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace torvane {

class Commands;
class Dispatcher;
class LinkHooks;
class ReportList;
class Settings;

// uploaded / size in percent, rounded half up to two decimals: "250 %", "33.33 %".
// A file of size 0 has no ratio: "-".
QString UploadRatioText(quint32 uploaded, quint32 size);

class Uploads : public QObject, private ReportRowSource {
    Q_OBJECT
public:
    Uploads(Settings& settings, Commands& commands, Dispatcher& dispatcher, LinkHooks& hooks,
            QObject* parent = nullptr);
    ~Uploads() override;

    SharedTable& sharedTable() { return m_table; }
    TransferCounters& counters() { return m_counters; }
    ReportList& uploadlist() const { return m_uploadlist; }
    // The lower list of the Uploads view; the downloads fill it with the shared files.
    ReportList& sharedfileslist() const { return m_sharedfileslist; }

    // "Refresh list": the core answers with SharedFileUpload for every shared file.
    void RefreshList();

    void SharedFileInfo(QByteArrayView body);
    void SharedFileUpload(QByteArrayView body);
    void SharedFileUnshared(QByteArrayView body);

private:
    QString cellText(qint64 id, int column) const override;
    QString sizeText(quint32 bytes) const;

    Settings& m_settings;
    Commands& m_commands;
    ReportList& m_uploadlist;
    ReportList& m_sharedfileslist;
    SharedTable m_table;
    TransferCounters m_counters;
};

}  // namespace torvane
