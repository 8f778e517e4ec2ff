/*
 * Turns clicks in the download lists' popup menus into core commands. Opening a menu decides which
 * items are usable and stores the file's names, and a later click on a name item picks from those
 * stored names by position, so the popup method has to run first. Rows are tied to files by their
 * caption, which is read as the file number. Names travel as raw bytes and become display text
 * only for menus and questions. The last methods gather link fields from the same rows for copying
 * links and web look-ups.
 */
#include "downloads/download_commands.h"

#include "downloads/downloads.h"
#include "downloads/file_texts.h"
#include "foundation/prompter.h"
#include "foundation/report_list/report_list.h"
#include "protocol/commands.h"

namespace torvane {

std::optional<QByteArray> RenameLine(qint32 file, const QByteArray& name) {
    // The core splits its console line into words; inside quotes a backslash keeps the
    // next character from closing the word but stays itself, so a name can only go in
    // quotes it does not contain, and never with a backslash at its end.
    if (name.endsWith('\\')) return std::nullopt;
    const QByteArray head = "rename " + QByteArray::number(file) + ' ';
    // Double quotes are the first choice and single quotes the fallback: a name such as a"b goes
    // out as 'a"b', while one holding both kinds gives nothing.
    if (!name.contains('"')) return head + '"' + name + '"';
    if (!name.contains('\'')) return head + '\'' + name + '\'';
    return std::nullopt;
}

DownloadCommands::DownloadCommands(Commands& commands, Prompter& prompter, Downloads& downloads)
    : m_commands(commands), m_prompter(prompter), m_downloads(downloads) {}

// Copies the selected file numbers out of the captions before a command is sent, so the callers'
// loops do not depend on rows or selection staying as they are.
QList<qint32> DownloadCommands::selectedRunning() const {
    QList<qint32> out;
    const ReportList& list = m_downloads.running();
    for (int row : list.selectedRows()) out << list.caption(row).toInt();
    return out;
}

// ---- running list --------------------------------------------------------------------

RunningMenuState DownloadCommands::PopupMenu1Popup() {
    // All items start disabled, so the early return for an empty selection leaves only the title
    // to show.
    RunningMenuState m;
    ReportList& list = m_downloads.running();
    const QList<int> rows = list.selectedRows();
    if (rows.isEmpty()) {
        m.title = QStringLiteral("-- nothing selected --");
        return m;
    }
    const int current = rows.first();
    m.title = QStringLiteral("-- File ") + list.caption(current) + QStringLiteral(" --");
    m.pause = m.resume = m.reconnect = m.verify = m.refresh = m.rename = m.copyLink = m.webLookup = m.cancel = true;
    // These names are a snapshot for ren2Click: the position clicked still means the name that was
    // listed, even if the file's names change while the menu is open. Without a file entry only
    // "customize name" is offered.
    m_renameNames.clear();
    m.renameItems << QStringLiteral("customize name");
    if (const file_info* file = m_downloads.fileOfRow(list, current)) m_renameNames = file->names;
    for (const QByteArray& n : m_renameNames) m.renameItems << DisplayText(n);
    // Renaming and the web look-up work on one file, so several selected rows switch them off; the
    // other items stay usable.
    if (rows.size() > 1) {
        m.webLookup = m.rename = false;
        m.title = QStringLiteral("-- Multiselect (%1 items) --").arg(rows.size());
    }
    return m;
}

void DownloadCommands::Pause1Click() {
    for (qint32 f : selectedRunning()) m_commands.PauseResumeDownload(f, false);
}
void DownloadCommands::Resume1Click() {
    for (qint32 f : selectedRunning()) m_commands.PauseResumeDownload(f, true);
}
void DownloadCommands::Reconnectall1Click() {
    for (qint32 f : selectedRunning()) m_commands.ReconnectAll(f);
}
void DownloadCommands::Verifyallchucks1Click() {
    for (qint32 f : selectedRunning()) m_commands.VerifyAllChunks(f);
}
void DownloadCommands::Refreshinformations1Click() {
    for (qint32 f : selectedRunning()) m_commands.RefreshFileInfo(f);
}

void DownloadCommands::CancelDownload1Click() {
    ReportList& list = m_downloads.running();
    const QList<int> rows = list.selectedRows();
    if (rows.isEmpty()) return;
    QString question = QStringLiteral("Do you really want to cancel the download of this files?:\n");
    for (int row : rows) question += list.text(row, DlFilename) + QLatin1Char('\n');
    // The numbers are taken before the question is asked, so a yes applies to the files it listed
    // even if rows move or the selection changes meanwhile.
    QList<qint32> files;
    for (int row : rows) files << list.caption(row).toInt();
    if (!m_prompter.askYesNo(question)) return;
    for (qint32 f : files) m_commands.CancelDownload(f);
}

// Both ways of renaming end here. A name that RenameLine cannot quote sends nothing to the core
// and the user is told why.
void DownloadCommands::rename(qint32 file, const QByteArray& name) {
    if (const std::optional<QByteArray> line = RenameLine(file, name)) {
        m_commands.ConsoleCommand(*line);
        return;
    }
    m_prompter.message(QStringLiteral("The name cannot be sent to the core: it holds both kinds of "
                                               "quotes or ends with a backslash."));
}

void DownloadCommands::ren2Click(int item) {
    ReportList& list = m_downloads.running();
    // value(0, -1) yields -1 for an empty selection, so a click that comes after the selection has
    // gone does nothing.
    const int row = list.selectedRows().value(0, -1);
    if (row < 0) return;
    const qint32 file = list.caption(row).toInt();
    // Item 0 is "customize name", so names are shifted by one: item 2 sends m_renameNames[1].
    // Positions past the stored list are ignored.
    if (item > 0) {
        if (item <= m_renameNames.size()) rename(file, m_renameNames[item - 1]);
        return;
    }
    const QString shown = list.text(row, DlFilename);
    const std::optional<QString> text = m_prompter.askText(
        QStringLiteral("Rename file to..."), QStringLiteral("Rename file ") + list.caption(row) + QStringLiteral("to..."),
        shown);
    // A cancelled question and an emptied text both leave the name alone.
    if (!text || text->isEmpty()) return;
    // An untouched name goes back as the bytes the core sent.
    rename(file, *text == shown ? m_downloads.rowName(list, row) : text->toUtf8());
}

// ---- finished list -------------------------------------------------------------------

FinishedMenuState DownloadCommands::PopupMenu3Popup() {
    FinishedMenuState m;
    ReportList& list = m_downloads.finished();
    const int row = list.selectedRows().value(0, -1);
    m_saveNames.clear();
    if (row >= 0) {
        m.save = m.saveAs = true;
        m.saveItems << QStringLiteral("-- Save --");
        if (const file_info* file = m_downloads.fileOfRow(list, row)) m_saveNames = file->names;
        else m.save = false;
        for (const QByteArray& n : m_saveNames) m.saveItems << DisplayText(n);
    }
    // Saving everything needs rows in the list, not a selection.
    m.saveAll = list.count() > 0;
    return m;
}

void DownloadCommands::SaveasClick(int item) {
    ReportList& list = m_downloads.finished();
    const int row = list.selectedRows().value(0, -1);
    // Item 0 is the "-- Save --" heading and sends nothing; item 1 is the first stored name.
    if (row < 0 || item < 1 || item > m_saveNames.size()) return;
    m_commands.SaveFile(list.caption(row).toInt(), m_saveNames[item - 1]);
}

void DownloadCommands::Saveas1Click() {
    ReportList& list = m_downloads.finished();
    const int row = list.selectedRows().value(0, -1);
    if (row < 0) return;
    const QString shown = list.text(row, 1);
    const std::optional<QString> text = m_prompter.askText(
        QStringLiteral("Save file as..."), QStringLiteral("Save file ") + list.caption(row) + QStringLiteral(" as..."),
        shown);
    if (!text || text->isEmpty()) return;
    // As with renaming, unedited text is sent as the row's own bytes and edited text as UTF-8. No
    // quoting test is made, since the name does not go through a console line here.
    m_commands.SaveFile(list.caption(row).toInt(),
                                 *text == shown ? m_downloads.rowName(list, row) : text->toUtf8());
}

// Goes through every finished row whatever is selected, and saves each file under its row's name
// without asking.
void DownloadCommands::SaveAll1Click() {
    ReportList& list = m_downloads.finished();
    for (int row = 0; row < list.count(); ++row)
        m_commands.SaveFile(list.caption(row).toInt(), m_downloads.rowName(list, row));
}

void DownloadCommands::Closeallopenfiles1Click() { m_commands.ConsoleCommand(QByteArrayLiteral("close_fds")); }

}  // namespace torvane

namespace torvane {

// ---- links of the running and shared lists ------------------------------------------

std::optional<FileLinkFields> DownloadCommands::linkFields(const ReportList& list, int row, LinkName which) {
    const file_info* file = m_downloads.fileOfRow(list, row);
    // A row without a file entry, or one whose file number is negative, yields no link fields.
    if (!file || file->num < 0) return std::nullopt;
    FileLinkFields fields;
    // A file without names gives an empty name under LinkName::First, because value(0) falls back
    // to an empty byte array.
    fields.name = which == LinkName::Shown ? ShownName(*file, file->name_index) : file->names.value(0);
    fields.size = file->size;
    fields.md4 = file->md4;
    return fields;
}

CopiedLinks DownloadCommands::copyRunningLinks(CopyForm form) {
    ReportList& list = m_downloads.running();
    return CopySelectedLinks(list, form, [&](int row) { return linkFields(list, row, LinkName::Shown); });
}

CopiedLinks DownloadCommands::copySharedLinks(CopyForm form) {
    ReportList& list = m_downloads.shared();
    return CopySelectedLinks(list, form, [&](int row) { return linkFields(list, row, LinkName::First); });
}

std::optional<QString> DownloadCommands::webLookupAddress(const LookupSite& site) {
    ReportList& list = m_downloads.running();
    return SelectedLookupAddress(list, site, [&](int row) { return linkFields(list, row, LinkName::Shown); });
}

}  // namespace torvane
