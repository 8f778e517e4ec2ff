#pragma once
// `updateer`: the program's one periodic timer, every 100 ms from start to end. Each tick
// runs the housekeeping duties in a fixed order: the debug line, the rate sampling, the
// automatic removal of low-score servers, the transfer statistics, and then either the
// "not connected" display or, while connected, the automatic "Reconnect all", the
// automatic refresh of stale file information, the repair of broken source counters,
// the tray icon, the status bar and the tray tip. Every duty reads the injected clock.

#include "foundation/text/last_formatted.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace torvane {

struct client_info;
template <typename Record>
class ArrivalTable;
using ClientTable = ArrivalTable<client_info>;
class Clock;
class Commands;
class Console;
class ConsoleCommands;
class CoreConnection;
class Downloads;
class ResultTable;
class Servers;
class Settings;
class ShellState;
class Statistics;
class TransferCounters;

class Supervisor : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 100;
    static constexpr int ServerCleanupSeconds = 1800;
    static constexpr qint32 MinServerScore = 10;  // servers scoring less are removed
    // A source counter read unsigned above this has gone below zero.
    static constexpr quint32 BrokenCounter = 4'200'000'000u;

    // `results` may be null: the debug line then counts no result table.
    Supervisor(Settings& settings, Clock& clock, Console& console, ShellState& shell, Commands& commands,
               CoreConnection& connection, const ConsoleCommands& consoleCommands, Statistics& statistics,
               TransferCounters& counters, Servers& servers, Downloads& downloads, const ClientTable& clients,
               const ResultTable* results, QObject* parent = nullptr);

    // Starts `updateer`; the program does so once it starts up.
    void start() { m_timer.start(); }
    QTimer& timer() { return m_timer; }

    // One tick of `updateer`.
    void tick();

    qint32 lastTrayBand() const { return m_lastTrayBand; }

private:
    void diagnosticLine();
    bool serverCleanup();  // false: the connection went down while it ran
    void notConnected();
    void autoReconnectAll();
    void autoRefresh();
    void repairSourceCounters();
    void trayIcon();
    int connectedServers() const;
    void statusBar();
    void trayTip();

    Settings& m_settings;
    Clock& m_clock;
    Console& m_console;
    ShellState& m_shell;
    Commands& m_commands;
    CoreConnection& m_connection;
    const ConsoleCommands& m_consoleCommands;
    Statistics& m_statistics;
    TransferCounters& m_counters;
    Servers& m_servers;
    Downloads& m_downloads;
    const ClientTable& m_clients;
    const ResultTable* m_results;
    QTimer m_timer;
    qint32 m_lastTrayBand = 0;  // LastTrayBand: kept across connections
    LastFormatted<QString, QChar, qint64, qint64> m_rateLine;
    LastFormatted<QString, int, int> m_serversPanel;
    LastFormatted<QString, qint32, qint64> m_sharedPanel;
    LastFormatted<QString, qint32, qint64, qint64> m_downloadedPanel;
    LastFormatted<QString, qint64, qint32, qint64, int, int> m_trayTip;
};

}  // namespace torvane
