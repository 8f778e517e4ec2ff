#pragma once
// The servers of the connection: ServerInfo and ServerState kept as images in the private
// scratch file with ServerTable as the index, the rows of the server list (active servers,
// or every server while "Show all servers" is on), country results, and the commands of
// the list's popup menu.

#include "foundation/report_list/report_row_source.h"
#include "servers/server_info.h"
#include "servers/server_scratch_file.h"
#include "servers/server_table.h"
#include "servers/threadgetcountry.h"

#include <QObject>
#include <QSet>
#include <memory>

namespace torvane {

class Commands;
class Console;
class Dispatcher;
class LinkHooks;
class Networks;
class ReportList;
class Settings;

// Columns of the server list.
enum SvColumn { SvId = 0, SvCountry, SvNetwork, SvAddress, SvState, SvUsers, SvFiles, SvInfo };

class Servers : public QObject, private ReportRowSource {
    Q_OBJECT
public:
    Servers(Settings& settings, Console& console, Dispatcher& dispatcher, LinkHooks& hooks, Commands& commands,
            const Networks& networks, const QString& programDir, QObject* parent = nullptr);
    ~Servers() override;

    ReportList& list() const { return m_list; }  // `serverlist`
    // Where the look-ups of the next connection go: the registry settings, each a host
    // or host:port.
    WhoisConfig whoisConfig() const;
    const ServerTable& table() const { return m_table; }
    QString scratchPath() const { return m_programDir + QStringLiteral("serverlist.tmp"); }
    bool scratchOpen() const { return m_file.isOpen(); }
    // The stored record of a server; none when it has no entry.
    std::optional<server_info> record(qint32 num) const;
    int connectedCount() const { return m_connected; }  // servers in state "4"
    bool lookupRunning() const { return bool(m_lookup); }

    // The flag cell of a country the picture has no flag for shows the text; the console
    // says so once per text and connection (the row's address with it), not on every paint.
    void reportMissingFlag(const QString& country, const QString& addressCell);

    void onServerInfo(QByteArrayView body);
    void onServerState(QByteArrayView body);
    // `incoming`'s texts may borrow a packet's bytes (server_borrowed): nothing of it is
    // kept past the call but what the image holds.
    void UpdateServer(server_info incoming, bool full);
    void ApplyServerCountry(qint32 num, const QByteArray& country);

    // "Show all servers (needs much memory)": toggles, then rebuilds the rows a slice at a
    // time so the window keeps answering.
    bool showAll() const { return m_showAll; }
    bool rebuilding() const { return m_rebuildNext >= 0; }
    void toggleShowAll();

    // The popup menu: commands for the selected rows in list order, and the two others.
    void connectSelected();
    void disconnectSelected();
    void removeSelected();
    void connectMore();
    void removeOld();

signals:
    // "Updating Serverlist...(i/n)" while a rebuild runs.
    void rebuildProgress(const QString& text);
    void rebuildingChanged(bool running);

private:
    QString cellText(qint64 id, int column) const override;
    const server_info* cached(qint32 num) const;
    void forSelected(void (Commands::*command)(qint32));
    void rebuildSlice();
    void endRebuild();
    void flushNewRows();
    void queueFlush();
    void opened();
    void closed();
    void startLookups();
    void stopLookups();
    void queueLookup(qint32 num, const QByteArray& address);

    ReportList& m_list;
    Settings& m_settings;
    Console& m_console;
    Commands& m_commands;
    const Networks& m_networks;
    QString m_programDir;
    std::unique_ptr<Tthreadgetcountry> m_lookup;  // from the first look-up of a connection
    bool m_lookupsOpen = false;                    // while connected
    QSet<QString> m_missingFlags;
    ServerTable m_table;
    ServerScratchFile m_file;
    bool m_flushQueued = false;  // the file's waiting images go to disk in the next turn
    int m_connected = 0;
    bool m_showAll = false;
    int m_rebuildNext = -1;         // next ServerTable entry of a running rebuild
    bool m_inSlice = false;         // inside a rebuild slice: new rows wait in m_newRows
    QList<qint64> m_newRows;        // rows a rebuild slice adds in one batch
    mutable server_info m_cache;    // the last record read, for the cells of one row
    mutable bool m_cacheValid = false;
};

}  // namespace torvane
