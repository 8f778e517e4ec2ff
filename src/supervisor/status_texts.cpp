/*
 * Turns the supervisor's numbers into display texts, and the download rate into a band and then a
 * tray icon number. The functions keep no state, so the same input gives the same result under
 * unchanged number formatting. Rates pass through KiloText and byte totals through FormatSize.
 */
#include "supervisor/status_texts.h"

#include "foundation/text/number_text.h"

#include <cmath>
#include <limits>

namespace torvane {

QString KiloText(qint64 bytesPerSecond) {
    // Works in hundredths: 128 bytes per second give 12.5, plus 0.5 is 13, shown as 0.13.
    const double hundredths = std::trunc(double(bytesPerSecond) * 100.0 / 1024.0 + 0.5);
    return FormatNumber(hundredths / 100.0);
}

// 2560 bytes per second are 2.5 kb/s and fall in band 2, while 3584 are 3.5 and fall in band 4. A
// trickle of 512 rounds to band 0 and looks idle.
qint32 SpeedBand(qint64 downloadBytesPerSecond) {
    const double band = RoundToEven(double(downloadBytesPerSecond) / 1024.0);
    // Two 32-bit rates give at most about 8 million kb/s, far inside the band's range.
    return qint32(std::clamp(band, double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

int TrayIconOfBand(qint32 band) {
    // Negative bands must be caught before the division: -5 would give (-6) / 10 = 0 and so icon
    // 3, the lowest speed.
    if (band < 0 || band > 110) return 14;
    if (band == 0) return 2;
    return 3 + (band - 1) / 10;  // ten bands to an icon: 1-10 -> 3, ..., 101-110 -> 13
}

// An index outside 0 to 3 sticks at the nearer end and does not wrap, so the caller does the
// cycling.
QChar SpinnerChar(int index) {
    static const QChar chars[] = {u'|', u'\\', u'-', u'/'};
    return chars[std::clamp(index, 0, 3)];
}

QString RateLine(QChar spinner, qint64 dl, qint64 ul) {
    return QStringLiteral("  ") + spinner + QStringLiteral(" - DL:") + KiloText(dl) + QStringLiteral(" kb/s - UL: ") +
           KiloText(ul) + QStringLiteral(" kb/s");
}

QString ServersPanel(int connectedServers, int servers) {
    return QStringLiteral("Servers: (%1/%2)").arg(connectedServers).arg(servers);
}

QString SharedPanel(qint32 sharedFiles, qint64 sessionUploaded) {
    return QStringLiteral("(%1 files shared) - (%2 uploaded)").arg(sharedFiles).arg(FormatSize(quint64(sessionUploaded)));
}

QString DownloadedPanel(qint32 downloaded, qint64 total, qint64 sessionDownloaded) {
    return QStringLiteral("(%1 of %2 files downloaded) - (%3 downloaded)")
        .arg(downloaded)
        .arg(total)
        .arg(FormatSize(quint64(sessionDownloaded)));
}

QString ConnectedTrayTip(qint64 dl, qint32 downloaded, qint64 total, int connectedServers, int servers) {
    // The arg calls bind to the second literal only, before the joining, so the speed text is not
    // searched for place markers.
    return QStringLiteral("Torvane\nCurrent speed: ") + KiloText(dl) + QStringLiteral(" kb/s\nDownloaded: (%1/%2)\n")
                                                                            .arg(downloaded)
                                                                            .arg(total) +
           ServersPanel(connectedServers, servers);
}

QString NotConnectedTrayTip() { return QStringLiteral("Torvane\nNot Connected"); }

// A missing table is written as a bare 0, an empty one with its name and size. The counts are
// widened before the multiplication, which in 32 bits would overflow from 4021506 clients on.
QString DiagnosticLine(std::optional<int> clients, std::optional<int> results, qint64 receivedBytes) {
    QString line = clients ? QStringLiteral("usersarray:%1 - %2").arg(*clients).arg(FormatSize(quint64(*clients) * 534))
                           : QStringLiteral("0");
    line += results ? QStringLiteral(" - resultarray:%1 - %2").arg(*results).arg(FormatSize(quint64(*results) * 41))
                    : QStringLiteral(" - 0");
    return line + QStringLiteral(" -- ") + FormatSize(quint64(receivedBytes)) + QStringLiteral(" received from core");
}

}  // namespace torvane
