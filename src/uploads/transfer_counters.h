#pragma once
// The core's global transfer counters and rates from ClientStats, the totals over all
// sessions (kept in the settings so they survive restarts), and the texts of the
// transfer block of the Stats view.

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace torvane {

class Settings;

// The label texts of the Stats view's transfer block. Empty until the first refresh.
struct TransferBlockTexts {
    QString stat_dl_session;
    QString stat_ul_session;
    QString stat_dl_all;
    QString stat_ul_all;
    QString stat_dlul_ratio_session;
    QString stat_dlul_ratio_all;
    bool operator==(const TransferBlockTexts&) const = default;
};

// "1 : 4 (session)" / "1.5 : 1 (session)"; nothing while either counter is 0.
std::optional<QString> TransferRatioText(qint64 uploaded, qint64 downloaded, const QString& scope);

class TransferCounters : public QObject {
    Q_OBJECT
public:
    explicit TransferCounters(Settings& settings, QObject* parent = nullptr);

    // A ClientStats body (opcode included). The list of network numbers current cores
    // append is ignored; a body cut short throws DecodeError and changes nothing.
    void handleClientStats(QByteArrayView body);
    // The connection ended: session counters, shared counts and rates go to 0; file
    // counts, totals and last counters stay.
    void resetSession();

    qint64 SessionUploaded = 0;
    qint64 SessionDownloaded = 0;
    qint64 SharedBytes = 0;
    qint32 SharedFileCount = 0;
    qint32 UploadRate1 = 0;
    qint32 UploadRate2 = 0;
    qint32 DownloadRate1 = 0;
    qint32 DownloadRate2 = 0;
    qint32 DownloadingFileCount = 0;
    qint32 DownloadedFileCount = 0;

    // Bytes per second.
    qint64 downloadRate() const { return qint64(DownloadRate1) + DownloadRate2; }
    qint64 uploadRate() const { return qint64(UploadRate1) + UploadRate2; }

    // Kept in the settings alldlcounter, allulcounter, olddlcounter and oldulcounter.
    qint64 allSessionsDownloaded() const;
    qint64 allSessionsUploaded() const;
    qint64 lastDownloadCounter() const;
    qint64 lastUploadCounter() const;

    // Rebuilds the transfer block texts; the ratio labels keep their text while a
    // counter of their pair is 0.
    void refreshTransferBlock();
    const TransferBlockTexts& transferBlock() const { return m_block; }

signals:
    void statsReceived();
    void transferBlockChanged();

private:
    Settings& m_settings;
    TransferBlockTexts m_block;
    std::optional<std::array<qint64, 4>> m_blockCounters;  // what m_block was made from
};

}  // namespace torvane
