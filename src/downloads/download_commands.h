#pragma once
// The two popup menus of the Downloads view (running and finished list) and the
// "Close all open files" command: what each menu shows when it opens and what each
// item sends to the core.

#include "links/list_links.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace torvane {

class Commands;
class Downloads;
class Prompter;
class ReportList;

struct RunningMenuState {
    QString title;
    bool pause = false, resume = false, reconnect = false, verify = false, refresh = false;
    bool rename = false, copyLink = false, webLookup = false, cancel = false;
    QStringList renameItems;  // "customize name", then the file's names
};

struct FinishedMenuState {
    bool saveAs = false, save = false, saveAll = false;
    QStringList saveItems;  // "-- Save --", then the file's names
};

// The console line that renames a file, quoted so the core's word splitting keeps the
// name whole; nothing when the name cannot be quoted safely.
std::optional<QByteArray> RenameLine(qint32 file, const QByteArray& name);

class DownloadCommands {
public:
    DownloadCommands(Commands& commands, Prompter& prompter, Downloads& downloads);

    RunningMenuState PopupMenu1Popup();
    void Pause1Click();
    void Resume1Click();
    void Reconnectall1Click();
    void Verifyallchucks1Click();
    void Refreshinformations1Click();
    void CancelDownload1Click();
    void ren2Click(int item);  // 0: "customize name"; n: the n-th name listed at opening

    FinishedMenuState PopupMenu3Popup();
    void SaveasClick(int item);  // 0: "-- Save --"; n: the n-th name listed at opening
    void Saveas1Click();
    void SaveAll1Click();

    void Closeallopenfiles1Click();

    // "Copy link to clipboard" of the running list (N21 plain, N11 anchor), with the
    // name each row shows, and of the shared files list, with a file's first name.
    // Rows whose file is gone are skipped.
    CopiedLinks copyRunningLinks(CopyForm form);
    CopiedLinks copySharedLinks(CopyForm form);
    // "Lookup file at": the search address for the first selected running download;
    // none when nothing is selected or its file is gone.
    std::optional<QString> webLookupAddress(const LookupSite& site);

private:
    QList<qint32> selectedRunning() const;
    enum class LinkName { Shown, First };
    std::optional<FileLinkFields> linkFields(const ReportList& list, int row, LinkName which);
    void rename(qint32 file, const QByteArray& name);

    Commands& m_commands;
    Prompter& m_prompter;
    Downloads& m_downloads;
    QList<QByteArray> m_renameNames;
    QList<QByteArray> m_saveNames;
};

}  // namespace torvane
