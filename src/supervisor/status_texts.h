#pragma once
// The texts and numbers the supervisor shows on every tick, as plain functions of what
// they read: the rate line, the tray tip, the speed band and its tray icon, the debug
// line.

#include <QString>
#include <optional>

namespace torvane {

// Bytes per second as kb/s: to two decimals, an exact half hundredth going up, in the
// shortest form with the user's decimal separator ("12.5", "3").
QString KiloText(qint64 bytesPerSecond);

// The download speed band: kb/s to the nearest integer, halfway to the even neighbour.
qint32 SpeedBand(qint64 downloadBytesPerSecond);
// The tray icon of a band while connected (2 to 14).
int TrayIconOfBand(qint32 band);
constexpr int NotConnectedTrayIcon = 0;

// The four characters the rate line turns through while data arrives.
QChar SpinnerChar(int index);

// Panel 0 of the status bar while data flows: spinner, download and upload rates.
QString RateLine(QChar spinner, qint64 dl, qint64 ul);
// The three other panels.
QString ServersPanel(int connectedServers, int servers);
QString SharedPanel(qint32 sharedFiles, qint64 sessionUploaded);
QString DownloadedPanel(qint32 downloaded, qint64 total, qint64 sessionDownloaded);

QString ConnectedTrayTip(qint64 dl, qint32 downloaded, qint64 total, int connectedServers, int servers);
QString NotConnectedTrayTip();

// The debug line of the status field: client and result table sizes (none while the
// tables do not exist) and the bytes received from the core.
QString DiagnosticLine(std::optional<int> clients, std::optional<int> results, qint64 receivedBytes);

}  // namespace torvane
