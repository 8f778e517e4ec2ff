#pragma once
// Downloads: the FileTable and the file messages, the running, finished and shared rows
// (record rows whose texts come from the FileTable), the chunk graphs, the details of the selected file and its
// source list. The sources of each download are kept here (FileAddSource); the clients
// subsystem tells of their state changes.

#include "clients/client_info.h"
#include "downloads/chunk_graph.h"
#include "downloads/file_info.h"
#include "downloads/file_rows.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace torvane {

class Clients;
class Clock;
class Commands;
class Console;
class CoreConnection;
class Dispatcher;
class DownloadCommands;
class LinkHooks;
class Networks;
class Prompter;
class ReportList;
class Settings;

// Columns of the running list.
enum DlColumn { DlId = 0, DlNetwork, DlFilename, DlChunks, DlPercent, DlAvailibility, DlDownloaded,
                DlFileSize, DlRate, DlSrcs, DlTime };

// What the details strip and the source panel show; the widgets mirror it.
struct DownloadDetails {
    QString chunkCaption = QStringLiteral("Chunk of selected file (?/?)");
    QStringList names = {QStringLiteral("???")};  // the `filename` drop-down
    int nameIndex = 0;
    QString availability = QStringLiteral("???");
    QString md4 = QStringLiteral("???");
    QString highestSourceCount = QStringLiteral("???");
    QString summary = QStringLiteral("(0/0)");  // the counter panel `uresults`
    QImage image;                               // the details image `status`
};

class Downloads : public QObject {
    Q_OBJECT
public:
    // What the lists show comes from `networks` (names and icons) and `clients` (sources);
    // the rows of `sharedfileslist` are the shared downloads.
    Downloads(Settings& settings, Console& console, Clock& clock, Commands& commands, Prompter& prompter,
              Dispatcher& dispatcher, LinkHooks& hooks, const CoreConnection& connection, const Networks& networks,
              Clients& clients, ReportList& sharedfileslist, QObject* parent = nullptr);
    ~Downloads() override;

    // The popup menus of the two lists and "Close all open files".
    DownloadCommands& menus() { return *m_menus; }

    FileTable& files() { return m_files; }
    const FileTable& files() const { return m_files; }
    ReportList& running() { return m_running; }
    ReportList& finished() { return m_finished; }
    ReportList& users() { return m_users; }
    ReportList& shared() { return m_shared; }  // sharedfileslist, owned by the uploads

    // A network's name and icon as the core reported it; a number never told has no
    // name and the Network cell keeps "unknown".
    const std::function<std::optional<QString>(qint32 network)> networkName;
    const std::function<QImage(const QString& name)> networkIcon;

    // Message handlers (bodies include the opcode).
    void onFileInfo(QByteArrayView body);
    void onFileDownloaded(QByteArrayView body);
    void onFileAddSource(QByteArrayView body);

    // The details refresh; `byUser` when the selection changed.
    void dllistSelectItem(bool byUser);
    void filenameChange(int index);
    void FillSourceList(file_info file, bool silent);
    bool refreshingDetails() const { return m_refreshingDetails; }
    const DownloadDetails& details() const { return m_details; }
    // The details image follows the size of the control that shows it.
    void setDetailsImageSize(const QSize& size);

    // Row drawing of the running list.
    std::optional<QColor> rowTextColour(int row) const;
    void drawChunkCell(int row, QPainter& painter, const QRect& rect);
    bool drawingSuspended() const;  // shutting down: no cell is drawn
    ChunkGraphStyle graphStyle() const;
    int renderCount() const { return m_graphs.renderCount(); }

    // The file of a row of the running or finished list; null when it has none.
    file_info* fileOfRow(const ReportList& list, int row);
    // The name bytes shown in a row's Filename cell (what goes back to the core).
    QByteArray rowName(const ReportList& list, int row) const;

signals:
    void detailsChanged();
    // A running download was told finished; `name` as its row in the finished list shows it.
    // Files that were finished before the program connected do not count.
    void downloadCompleted(qint32 num, const QString& name);

private:
    void runningBranch(std::unique_ptr<file_info> fresh);
    void finishedBranch(std::unique_ptr<file_info> fresh, bool wasRunning);
    void sharedBranch(std::unique_ptr<file_info> fresh);
    void cancelledBranch(qint32 num);
    file_info& keepRecord(std::unique_ptr<file_info> fresh);
    void showSourceCounts(const QList<file_info*>& files);
    qint32 fileNumOfRow(const ReportList& list, int row) const;  // -1 for a row without a file
    void repaintAll();  // every running row, drawn in another style or colour
    void blankDetailsImage();
    void clearDetails();
    void emptyAll();

    Settings& m_settings;
    Console& m_console;
    Clock& m_clock;
    Commands& m_commands;
    const CoreConnection& m_connection;
    const ClientTable& m_clients;
    ReportList& m_running;
    ReportList& m_finished;
    ReportList& m_shared;
    ReportList& m_users;
    FileTable m_files;
    FileRows m_runningRows;
    FileRows m_finishedRows;
    FileRows m_sharedRows;
    ChunkGraphCache m_graphs;
    DownloadDetails m_details;
    QSize m_detailsSize{217, 23};
    bool m_refreshingDetails = false;
    std::unique_ptr<DownloadCommands> m_menus;
};

}  // namespace torvane
