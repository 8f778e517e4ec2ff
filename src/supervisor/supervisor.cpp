/*
 * Runs the periodic housekeeping as one ordered pass per timer tick. Debug line, rate sampling,
 * server cleanup and transfer block come first, whether or not there is a connection; after that
 * the pass either paints the not-connected display and ends, or goes on to the duties that send
 * commands to the core and update the tray and status bar. Due times for cleanup and "Reconnect
 * all" live in the connection object, those for refreshes in the file records. A cleanup that
 * loses the connection ends the pass early.
 */
#include "supervisor/supervisor.h"

#include "clients/client_info.h"
#include "core_link/console_commands.h"
#include "core_link/core_connection.h"
#include "core_link/shell_state.h"
#include "downloads/downloads.h"
#include "foundation/clock.h"
#include "foundation/console.h"
#include "protocol/commands.h"
#include "search/result_table.h"
#include "servers/servers.h"
#include "settings/settings.h"
#include "supervisor/statistics.h"
#include "supervisor/status_texts.h"
#include "uploads/transfer_counters.h"

#include <optional>

namespace torvane {

// Everything is kept by reference or plain pointer, so the caller has to keep these objects alive
// as long as ticks can run. The timer is only prepared here; start() sets it going.
Supervisor::Supervisor(Settings& settings, Clock& clock, Console& console, ShellState& shell, Commands& commands,
                       CoreConnection& connection, const ConsoleCommands& consoleCommands, Statistics& statistics,
                       TransferCounters& counters, Servers& servers, Downloads& downloads,
                       const ClientTable& clients, const ResultTable* results, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_clock(clock),
      m_console(console),
      m_shell(shell),
      m_commands(commands),
      m_connection(connection),
      m_consoleCommands(consoleCommands),
      m_statistics(statistics),
      m_counters(counters),
      m_servers(servers),
      m_downloads(downloads),
      m_clients(clients),
      m_results(results) {
    m_timer.setObjectName(QStringLiteral("updateer"));
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &Supervisor::tick);
}

void Supervisor::tick() {
    if (m_consoleCommands.debugMode()) diagnosticLine();
    m_statistics.SampleRates();
    // The cleanup itself runs as the last operand, so it is called only when it is due and
    // switched on. A false result ends the tick before the transfer block and the displays are
    // touched.
    if (double(m_clock.now()) > m_connection.nextServerCleanupTime &&
        m_settings.get(S::autoclearservers) && !serverCleanup())
        return;
    m_counters.refreshTransferBlock();
    if (!m_connection.isConnected()) {
        notConnected();
        return;
    }
    autoReconnectAll();
    autoRefresh();
    repairSourceCounters();
    trayIcon();
    statusBar();
    trayTip();
}

void Supervisor::diagnosticLine() {
    // The tables of a connection exist from its connected handling to its disconnected one.
    const bool tables = m_connection.sessionUp();
    std::optional<int> clients, results;
    // The counts are read only while a session is up; otherwise the optionals stay empty and the
    // line shows 0 for them.
    if (tables) clients = m_clients.count();
    if (tables && m_results) results = m_results->count();
    // The byte count is read as unsigned 32 bits, so a value of -1 appears as 4294967295 and not
    // as a negative size.
    m_shell.setStatusText(DiagnosticLine(clients, results, qint64(quint32(m_connection.receiver().receivedBytes()))));
}

bool Supervisor::serverCleanup() {
    m_console.addLine(QStringLiteral("Clearing old servers... please wait..."));
    // The numbers first: the table is not walked while commands go out.
    QList<qint32> nums;
    for (const ServerEntry& entry : m_servers.table().entries()) nums << entry.num;
    for (qint32 num : nums) {
        // Tested before each server, since the connection can go down during the run. Leaving here
        // does not move the due time, so the cleanup stays due.
        if (!m_connection.isConnected()) return false;
        const std::optional<server_info> image = m_servers.record(num);
        // The record is looked up again by number because the server may have gone since the list
        // was made. The setting is read again too, so switching it off stops further removals. A
        // score of 9 is removed, 10 stays.
        if (image && m_settings.get(S::autoclearservers) && image->score < MinServerScore)
            m_commands.RemoveServer(image->num);
    }
    m_connection.nextServerCleanupTime = double(m_clock.now()) + ServerCleanupSeconds;
    m_console.addLine(QStringLiteral("Clearing old server... done!"));
    return true;
}

void Supervisor::notConnected() {
    m_shell.setViewsEnabled(false);
    m_shell.setTrayTip(NotConnectedTrayTip());
    m_shell.setSbarText(0, QStringLiteral("Not Connected"));
    for (int panel = 1; panel < ShellState::SbarPanels; ++panel) m_shell.setSbarText(panel, QString());
    // This value is also a marker: trayIcon() finds it after a reconnect and then replaces the
    // picture even for an unchanged band.
    m_shell.setTrayIcon(NotConnectedTrayIcon);
}

void Supervisor::autoReconnectAll() {
    if (!m_settings.get(S::doautoreconnectall)) return;
    // The setting is in minutes, the clock in seconds; 30 becomes 1800. With a last run at 1000,
    // the next one goes out once the clock is past 2800.
    const qint64 interval = qint64(m_settings.get(S::reconnectallinterval)) * 60;
    if (!(m_connection.lastReconnectAllTime + interval < m_clock.now())) return;
    m_console.addLine(QStringLiteral("Sending to all files \"Reconnect all\""));
    FileTable& files = m_downloads.files();
    for (int i = 0; i < files.count(); ++i)
        if (files.at(i).isRunning()) m_commands.ReconnectAll(files.at(i).num);
    m_connection.lastReconnectAllTime = m_clock.now();
}

void Supervisor::autoRefresh() {
    if (!m_settings.get(S::doautoupdate)) return;
    const qint64 interval = m_settings.get(S::updateinterval);
    // One reading for the whole table: the local time costs a look at the time zone, and
    // this runs every tick over every download.
    const qint64 now = m_clock.now();
    FileTable& files = m_downloads.files();
    for (int i = 0; i < files.count(); ++i) {
        file_info& f = files.at(i);
        // While the core stays silent about a file, each request waits one interval
        // longer than the one before; its news resets the count.
        if (now > qint64(quint32(f.last_info_time)) + interval) {
            ++f.refresh_count;
            // The stored time is moved into the future to stretch the wait. With an interval of
            // 10, a first request at 1011 stores 1021 and the next goes out past 1031; at 1032 the
            // count is 2, 1052 is stored, and the third waits until past 1062.
            f.last_info_time = now + qint64(f.refresh_count) * interval;
            m_commands.RefreshFileInfo(f.num);
        }
    }
}

void Supervisor::repairSourceCounters() {
    FileTable& files = m_downloads.files();
    for (int i = 0; i < files.count(); ++i) {
        const file_info& f = files.at(i);
        // A counter that slipped to -1 reads as 4294967295 and is caught; ordinary counts lie far
        // below the limit.
        if (quint32(f.source_count) <= BrokenCounter && quint32(f.connected_count) <= BrokenCounter) continue;
        // Copied first, so that nothing is read through the reference after the source list was
        // filled again.
        const qint32 num = f.num;
        m_downloads.FillSourceList(f, true);  // counts both again
        m_commands.RefreshFileInfo(num);
    }
}

void Supervisor::trayIcon() {
    const qint32 band = SpeedBand(m_counters.downloadRate());
    // The not-connected picture gives way at once after a reconnect, even when the band
    // is the one shown before the connection was lost.
    if (band != m_lastTrayBand || m_shell.trayIcon() == NotConnectedTrayIcon) m_shell.setTrayIcon(TrayIconOfBand(band));
    m_lastTrayBand = band;
}

int Supervisor::connectedServers() const { return m_servers.connectedCount(); }

void Supervisor::statusBar() {
    const Receiver& receiver = m_connection.receiver();
    // Only the first panel is written while the first packet is awaited; the other three keep what
    // they had, which is blank after a not-connected tick.
    if (receiver.firstPacketPending()) {
        m_shell.setSbarText(0, QStringLiteral("Connected - waiting for data... "));
        return;
    }
    const TransferCounters& c = m_counters;
    // Each text has its own LastFormatted member, whose type arguments follow the parameters of
    // its formatting function; keep the two in step.
    m_shell.setSbarText(0, m_rateLine.get(RateLine, SpinnerChar(receiver.spinnerIndex()), c.downloadRate(),
                                          c.uploadRate()));
    m_shell.setSbarText(1, m_serversPanel.get(ServersPanel, connectedServers(), m_servers.table().count()));
    m_shell.setSbarText(2, m_sharedPanel.get(SharedPanel, c.SharedFileCount, c.SessionUploaded));
    // The total is finished plus unfinished files: 3 downloaded and 5 downloading read "3 of 8".
    // Widening the first operand keeps the sum from overflowing 32 bits.
    m_shell.setSbarText(3, m_downloadedPanel.get(DownloadedPanel, c.DownloadedFileCount,
                                                 qint64(c.DownloadedFileCount) + c.DownloadingFileCount,
                                                 c.SessionDownloaded));
}

// Set even while the first packet is awaited, because the early return in statusBar() does not end
// the tick.
void Supervisor::trayTip() {
    const TransferCounters& c = m_counters;
    m_shell.setTrayTip(m_trayTip.get(ConnectedTrayTip, c.downloadRate(), c.DownloadedFileCount,
                                     qint64(c.DownloadedFileCount) + c.DownloadingFileCount, connectedServers(),
                                     m_servers.table().count()));
}

}  // namespace torvane
