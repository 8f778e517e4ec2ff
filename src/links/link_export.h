#pragma once
// The texts of "Copy link to clipboard" and the file-search address of "Lookup file at".
// A file's name goes in unchanged: nothing in it is escaped, in the link or the anchor.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace torvane {

struct FileLinkFields {
    QByteArray name;  // as the core sent it
    quint64 size = 0;
    QByteArray md4;   // 32 hex digits, either case
};

enum class CopyForm {
    Plain,          // ed2k://|file|N|S|H|
    PlainWithSlash, // ed2k://|file|N|S|H|/   (a friend's file list)
    Anchor,         // <a href="ed2k://|file|N|S|H|/">N</a>
};

QByteArray FileLinkText(const FileLinkFields& file, CopyForm form);

// One copy action over the selected rows of a list, first to last; std::nullopt stands
// for a row whose file is not in its table, which is skipped.
struct CopiedLinks {
    QStringList consoleLines;  // one per link
    QString clipboard;         // the links joined by CR LF; empty: leave the clipboard alone
};
CopiedLinks CopyLinks(const QList<std::optional<FileLinkFields>>& selectedRows, CopyForm form);

// The file-search site of the lookup items: its name in the menu caption and the
// address the search path follows.
struct LookupSite {
    QString name;
    QString address;  // scheme and host, no trailing slash
};
LookupSite DefaultLookupSite();
QString LookupMenuCaption(const LookupSite& site);
// The site's address, then a search for "ed2k:" size ":" hash (hash in upper case).
QString WebLookupAddress(const LookupSite& site, quint64 size, QByteArrayView md4);

}  // namespace torvane
