/*
 * Finds out which program handles ed2k or fha links on a freedesktop system, and makes this
 * program the handler. SchemeRegistration::take follows the mimeapps.list files to a desktop entry
 * and its Exec line, then puts a question built from that command to the user. After a yes,
 * RegisterHandler writes the desktop entry first and the default in the user's mimeapps.list
 * second, both through SaveWhole. The lists and entries are handled as raw bytes, line by line, so
 * lines of no interest pass through an edit unread. The folders in XdgDirs are searched in order
 * of precedence, the user's own first.
 */
#include "links/scheme_registration.h"

#include "foundation/prompter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace torvane {

namespace {

struct SchemeTexts {
    const char* name;
    // Starts with the quote that closes the command; Question writes the opening one.
    const char* middle;      // after the current handler's command
    const char* secondLine;
    const char* noHandler;
    const char* confirmation;
};

// Every value but Ed2k gets the fha texts, so a further scheme needs its own branch here.
const SchemeTexts& TextsOf(UrlScheme scheme) {
    static const SchemeTexts ed2k{
        "ed2k", "\" handling ed2k links.", "Do you want that Torvane overwrite this settings and take the ed2k links?",
        "Torvane could not find any File Associations for the ED2k-Linktype.\r\nDo you want set Torvane that it takes "
        "ED2k-Links when u click on it on a Webbrowser? (Mozilla, Internet Explorer)",
        "Torvane now take all ED2k-Links."};
    static const SchemeTexts fha{
        "fha", "\" handling fha links.", "Do you want that Torvane overwrite this settings and take the fha links?",
        "Torvane could not find any File Associations for the FHA-Linktype.\r\nDo you want set Torvane that it takes "
        "FHA-Links when u click on it on a Webbrowser? (Mozilla, Internet Explorer)",
        "Torvane now take all FHA-Links."};
    return scheme == UrlScheme::Ed2k ? ed2k : fha;
}

QString EnvironmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList PathList(const char* name, const QString& fallback) {
    // Empty parts must go: "/a::/b" would otherwise hold an empty folder, and MimeappsLists would
    // turn that into "/mimeapps.list" at the root.
    return EnvironmentOr(name, fallback).split(u':', Qt::SkipEmptyParts);
}

// A missing file and an empty one look the same to the callers, so a first registration simply
// starts from an empty list.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsGroupHeader(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.endsWith(']');
}

// The key of a "key=value" line, or an empty key for comments, blanks and headers.
QByteArray KeyOf(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith('#') || IsGroupHeader(t)) return {};
    const qsizetype eq = t.indexOf('=');
    // A line without '=' has no key either. Callers compare the result with a key that is not
    // empty, so such lines never match.
    return eq < 0 ? QByteArray() : t.left(eq).trimmed();
}

// Call this only for a line whose key has matched: without '=' it would return the whole line. The
// cut is at the first '=', so a value may hold more of them.
QByteArray ValueOf(const QByteArray& line) { return line.mid(line.indexOf('=') + 1).trimmed(); }

// The value of `key` in `group`, as the last such line gives it.
std::optional<QByteArray> GroupValue(const QByteArray& content, const QByteArray& group, const QByteArray& key) {
    // "key=" gives an empty value, while std::nullopt means that no line in the group has the key.
    std::optional<QByteArray> value;
    bool inGroup = false;
    for (const QByteArray& line : content.split('\n')) {
        if (IsGroupHeader(line)) inGroup = line.trimmed() == "[" + group + "]";
        else if (inGroup && KeyOf(line) == key) value = ValueOf(line);
    }
    return value;
}

// The order is the precedence: RegisteredHandlerCommand stops at the first list that has a value
// for the scheme.
QStringList MimeappsLists(const XdgDirs& dirs) {
    QStringList lists{dirs.configHome + "/mimeapps.list"};
    for (const QString& dir : dirs.configDirs) lists << dir + "/mimeapps.list";
    lists << dirs.dataHome + "/applications/mimeapps.list";
    for (const QString& dir : dirs.dataDirs) lists << dir + "/applications/mimeapps.list";
    return lists;
}

std::optional<QString> FindDesktopEntry(const XdgDirs& dirs, const QString& id) {
    // The id becomes part of a path, so one like "../x.desktop" is turned away before it can lead
    // out of the applications folders.
    if (id.contains(u'/') || id.startsWith(u'.')) return std::nullopt;
    // With dataHome first, the user's entry hides an installed one with the same id.
    for (const QString& dir : QStringList{dirs.dataHome} + dirs.dataDirs) {
        const QString path = dir + "/applications/" + id;
        if (QFile::exists(path)) return path;
    }
    return std::nullopt;
}

bool SaveWhole(const QString& path, const QByteArray& content, QString* error) {
    QSaveFile file(path);
    // commit() is reached only after a complete write. When an earlier step fails, the QSaveFile
    // goes away uncommitted and the old file stays in place.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    if (!saved && error) *error = path + ": " + file.errorString();
    return saved;
}

}  // namespace

QByteArray SchemeMimeType(UrlScheme scheme) { return QByteArray("x-scheme-handler/") + TextsOf(scheme).name; }

XdgDirs XdgDirs::fromEnvironment() {
    const QString home = QDir::homePath();
    return {EnvironmentOr("XDG_DATA_HOME", home + "/.local/share"), EnvironmentOr("XDG_CONFIG_HOME", home + "/.config"),
            PathList("XDG_CONFIG_DIRS", "/etc/xdg"), PathList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")};
}

std::optional<QByteArray> ExecArgument(const QString& path) {
    static const QByteArray reserved = " \t\"'\\><~|&;$*?#()`";
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be refused as control characters.
    for (char c : bytes)
        if (uchar(c) < 0x20 || c == 0x7f) return std::nullopt;
    const bool quote = std::any_of(bytes.begin(), bytes.end(), [](char c) { return reserved.contains(c); });

    // First the argument as the Exec syntax reads it: inside quotes, four characters
    // take a backslash. Then the entry's string escaping doubles every backslash.
    QByteArray argument;
    for (char c : bytes) {
        // For /opt/a$b this step and the quotes give "/opt/a\$b", and the doubling at the end
        // makes it "/opt/a\\$b". A backslash in the path ends up as four.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        argument += c;
    }
    if (quote) argument = '"' + argument + '"';
    // A single % would start a field code such as %u, so /opt/50% is written as /opt/50%%.
    return argument.replace("\\", "\\\\").replace("%", "%%");
}

std::optional<QByteArray> DesktopEntry(const QString& programPath) {
    const auto exec = ExecArgument(programPath);
    if (!exec) return std::nullopt;
    // The user's torvane.desktop hides an installed one of the same name from the menu, so
    // it is the installed entry word for word, only its Exec line names this program file.
    QFile installed(QStringLiteral(":/links/torvane.desktop"));
    if (!installed.open(QIODevice::ReadOnly)) return std::nullopt;
    QList<QByteArray> lines = installed.readAll().split('\n');
    // The match is on the start of the line, so a TryExec line stays as it is. %u is the field
    // code that the desktop replaces with the clicked link.
    for (QByteArray& line : lines)
        if (line.startsWith("Exec=")) line = "Exec=" + *exec + " %u";
    return lines.join('\n');
}

QByteArray WithDefaultApplication(const QByteArray& mimeapps, const QByteArray& mimeType, const QByteArray& desktopId) {
    const QByteArray entry = mimeType + "=" + desktopId + ";";
    QList<QByteArray> lines = mimeapps.split('\n');
    // split() gives one empty piece after a final line break; it is not a line.
    const bool endsWithBreak = mimeapps.endsWith('\n');
    // "a\n" splits into "a" and an empty piece, and empty input into one empty piece; both are
    // dropped here so that they do not come back as blank lines.
    if (endsWithBreak || mimeapps.isEmpty()) lines.removeLast();

    // A list may hold the group more than once, and readers take the last value they
    // meet; so the key is replaced in every copy of the group, and added to the first
    // one only when no copy has it.
    qsizetype group = -1;     // the first group's header line
    qsizetype lastLine = -1;  // the first group's last line that is not blank
    bool replaced = false;
    bool inGroup = false;
    bool inFirstGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsGroupHeader(lines[i])) {
            inGroup = lines[i].trimmed() == "[Default Applications]";
            // Later copies of the group can have their key replaced, but they never move the place
            // for a new entry.
            inFirstGroup = inGroup && group < 0;
            // Starting at the header lets a group without entries take the new one directly below
            // it.
            if (inFirstGroup) group = lastLine = i;
            continue;
        }
        if (!inGroup) continue;
        if (inFirstGroup && !lines[i].trimmed().isEmpty()) lastLine = i;
        if (KeyOf(lines[i]) == mimeType) {
            lines[i] = entry;
            replaced = true;
        }
    }
    // With a header at 0, an entry at 1, a blank at 2 and the next group at 3, lastLine is 1 and
    // the new entry goes in at 2, so the blank line still separates the groups.
    if (!replaced && group >= 0) lines.insert(lastLine + 1, entry);
    if (group < 0) {
        // A new group is set off by a blank line, unless the list is empty or already ends in one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QByteArray();
        lines << "[Default Applications]" << entry;
    }
    return lines.join('\n') + '\n';
}

std::optional<QByteArray> DefaultApplications(const QByteArray& mimeapps, const QByteArray& mimeType) {
    return GroupValue(mimeapps, "Default Applications", mimeType);
}

QString DesktopEntryCommand(const QByteArray& entry) {
    // Only the main group counts, since action groups in the same file can have Exec lines of
    // their own.
    const QByteArray exec = GroupValue(entry, "Desktop Entry", "Exec").value_or(QByteArray());
    // The command is what stands before the first blank.
    return QString::fromUtf8(exec.left(exec.indexOf(' ') < 0 ? exec.size() : exec.indexOf(' ')));
}

std::optional<QString> RegisteredHandlerCommand(UrlScheme scheme, const XdgDirs& dirs) {
    for (const QString& list : MimeappsLists(dirs)) {
        const auto value = DefaultApplications(ReadFile(list), SchemeMimeType(scheme));
        // An empty value counts as no value, and the search goes on to the next list.
        if (!value || value->isEmpty()) continue;
        // The ids stand in order of preference, and the first one with an entry file wins.
        // "a.desktop;b.desktop;" also yields an empty last piece, which is skipped.
        for (const QByteArray& id : value->split(';')) {
            const auto entry = id.isEmpty() ? std::nullopt : FindDesktopEntry(dirs, QString::fromUtf8(id));
            if (!entry) continue;
            return DesktopEntryCommand(ReadFile(*entry));
        }
        return QString();  // named, but no entry to read a command from
    }
    return std::nullopt;
}

bool RegisterHandler(UrlScheme scheme, const QString& programPath, const XdgDirs& dirs, QString* error) {
    // The entry is built before anything touches the disk, so a path that no Exec line can hold
    // leaves the folders and files unchanged.
    const auto entry = DesktopEntry(programPath);
    if (!entry) {
        if (error) *error = "the program path cannot be written in a desktop entry: " + programPath;
        return false;
    }
    const QString applications = dirs.dataHome + "/applications";
    if (!QDir().mkpath(applications) || !QDir().mkpath(dirs.configHome)) {
        if (error) *error = "cannot create " + applications + " or " + dirs.configHome;
        return false;
    }
    // The entry goes first, so the default is never pointed at an entry that failed to be written.
    // If the second write fails, the entry stays behind without the default.
    if (!SaveWhole(applications + "/" + DesktopFileName, *entry, error)) return false;
    const QString mimeapps = dirs.configHome + "/mimeapps.list";
    return SaveWhole(mimeapps, WithDefaultApplication(ReadFile(mimeapps), SchemeMimeType(scheme), DesktopFileName),
                     error);
}

QString registration_text::Question(UrlScheme scheme, const std::optional<QString>& currentCommand) {
    const SchemeTexts& t = TextsOf(scheme);
    // An empty command is not the same as none: it still means that some handler is named, and the
    // question then reads: Currently "" handling ed2k links.
    if (!currentCommand) return QString::fromLatin1(t.noHandler);
    return "Currently \"" + *currentCommand + QString::fromLatin1(t.middle) + "\r\n" + QString::fromLatin1(t.secondLine);
}

QString registration_text::Confirmation(UrlScheme scheme) { return QString::fromLatin1(TextsOf(scheme).confirmation); }

QString registration_text::WriteFailed(const QString& reason) {
    return "Torvane could not register itself as the link handler: " + reason;
}

SchemeRegistration::SchemeRegistration(Prompter& prompter, QString programPath, std::function<XdgDirs()> dirs)
    : m_prompter(prompter), m_programPath(std::move(programPath)), m_dirs(std::move(dirs)) {}

// False covers both a no from the user and a failed write; only the failure shows a message.
bool SchemeRegistration::take(UrlScheme scheme) {
    // Fetched once per call, so the handler shown in the question and the files written afterwards
    // belong to the same folders.
    const XdgDirs dirs = m_dirs();
    if (!m_prompter.askYesNo(registration_text::Question(scheme, RegisteredHandlerCommand(scheme, dirs)))) return false;
    QString error;
    if (!RegisterHandler(scheme, m_programPath, dirs, &error)) {
        m_prompter.message(registration_text::WriteFailed(error));
        return false;
    }
    m_prompter.message(registration_text::Confirmation(scheme));
    return true;
}

}  // namespace torvane
