#include "uploads/transfer_counters.h"

#include "foundation/text/number_text.h"
#include "foundation/wire/wire_codec.h"
#include "settings/settings.h"

namespace torvane {

namespace {

constexpr auto AllDl = S::alldlcounter;
constexpr auto AllUl = S::allulcounter;
constexpr auto OldDl = S::olddlcounter;
constexpr auto OldUl = S::oldulcounter;

// Sums wrap instead of overflowing: counters are taken as the core sends them.
qint64 wrappingAdd(qint64 a, qint64 b) { return qint64(quint64(a) + quint64(b)); }

// How much a total grows when the core's counter moves from `last` to `now`. A lower
// counter means the core started counting anew, so all of it is new.
qint64 growth(qint64 last, qint64 now) {
    if (last < now) return qint64(quint64(now) - quint64(last));
    if (now < last) return now;
    return 0;
}

QString quotientText(double q) { return FormatNumber(RoundHalfUp(q, 2)); }

// One ClientStats record, in wire order.
struct StatsRecord {
    qint64 uploaded, downloaded, sharedBytes;
    qint32 sharedFiles, uploadRate1, downloadRate1, uploadRate2, downloadRate2, downloading, downloadedFiles;
};

StatsRecord readClientStats(QByteArrayView body) {
    WireReader in(body, 2);
    // A braced list is evaluated left to right: the fields are read in wire order.
    const StatsRecord r{in.int64(), in.int64(), in.int64(), in.int32(), in.int32(),
                        in.int32(), in.int32(), in.int32(), in.int32(), in.int32()};
    in.requireComplete();
    return r;
}

}  // namespace

std::optional<QString> TransferRatioText(qint64 uploaded, qint64 downloaded, const QString& scope) {
    if (uploaded == 0 || downloaded == 0) return std::nullopt;
    if (uploaded < downloaded)
        return QStringLiteral("1 : ") + quotientText(double(downloaded) / double(uploaded)) + " (" + scope + ')';
    return quotientText(double(uploaded) / double(downloaded)) + QStringLiteral(" : 1 (") + scope + ')';
}

TransferCounters::TransferCounters(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings) {}

qint64 TransferCounters::allSessionsDownloaded() const { return m_settings.get(AllDl); }
qint64 TransferCounters::allSessionsUploaded() const { return m_settings.get(AllUl); }
qint64 TransferCounters::lastDownloadCounter() const { return m_settings.get(OldDl); }
qint64 TransferCounters::lastUploadCounter() const { return m_settings.get(OldUl); }

void TransferCounters::handleClientStats(QByteArrayView body) {
    const StatsRecord r = readClientStats(body);
    SessionUploaded = r.uploaded;
    SessionDownloaded = r.downloaded;
    SharedBytes = r.sharedBytes;
    SharedFileCount = r.sharedFiles;
    UploadRate1 = r.uploadRate1;
    DownloadRate1 = r.downloadRate1;
    UploadRate2 = r.uploadRate2;
    DownloadRate2 = r.downloadRate2;
    DownloadingFileCount = r.downloading;
    DownloadedFileCount = r.downloadedFiles;

    m_settings.set(AllDl, wrappingAdd(allSessionsDownloaded(), growth(lastDownloadCounter(), SessionDownloaded)));
    m_settings.set(AllUl, wrappingAdd(allSessionsUploaded(), growth(lastUploadCounter(), SessionUploaded)));
    m_settings.set(OldDl, SessionDownloaded);
    m_settings.set(OldUl, SessionUploaded);
    emit statsReceived();
}

void TransferCounters::resetSession() {
    SessionUploaded = SessionDownloaded = SharedBytes = 0;
    SharedFileCount = 0;
    UploadRate1 = UploadRate2 = DownloadRate1 = DownloadRate2 = 0;
}

void TransferCounters::refreshTransferBlock() {
    // The same counters make the same texts; formatting them is what a refresh costs,
    // ten times a second.
    const std::array<qint64, 4> counters{SessionDownloaded, SessionUploaded, allSessionsDownloaded(),
                                         allSessionsUploaded()};
    if (m_blockCounters == counters) return;
    m_blockCounters = counters;
    TransferBlockTexts next = m_block;
    next.stat_dl_session = FormatSize(quint64(SessionDownloaded));
    next.stat_ul_session = FormatSize(quint64(SessionUploaded));
    next.stat_dl_all = FormatSize(quint64(allSessionsDownloaded()));
    next.stat_ul_all = FormatSize(quint64(allSessionsUploaded()));
    if (auto text = TransferRatioText(SessionUploaded, SessionDownloaded, QStringLiteral("session")))
        next.stat_dlul_ratio_session = *text;
    if (auto text = TransferRatioText(allSessionsUploaded(), allSessionsDownloaded(), QStringLiteral("all")))
        next.stat_dlul_ratio_all = *text;
    if (next == m_block) return;
    m_block = next;
    emit transferBlockChanged();
}

}  // namespace torvane
