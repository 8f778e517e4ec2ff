/*
 * Converts between the bytes of a link list and its entries, and reads or replaces the file
 * holding them. Entries written by FormatLinkList come back unchanged from ParseLinkList as long
 * as none contains a CR or LF.
 */
#include "links/link_list_file.h"

#include <QFile>
#include <QSaveFile>

namespace torvane {

QList<QByteArray> ParseLinkList(QByteArrayView content) {
    QList<QByteArray> entries;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < content.size()) {
        const char c = content[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        entries << content.sliced(start, i - start).toByteArray();
        // CR LF is stepped over as one break: "a\r\n\r\nb" gives "a", an empty entry and "b".
        i += (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < content.size()) entries << content.sliced(start).toByteArray();
    return entries;
}

QByteArray FormatLinkList(const QList<QByteArray>& entries) {
    QByteArray content;
    for (const QByteArray& entry : entries) content += entry + "\r\n";
    return content;
}

std::optional<QList<QByteArray>> ReadLinkListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return ParseLinkList(file.readAll());
}

bool WriteLinkListFile(const QString& path, const QList<QByteArray>& entries, QString* error) {
    QSaveFile file(path);
    const QByteArray content = FormatLinkList(entries);
    // commit is reached only when every byte was accepted; otherwise the temporary file is dropped
    // and the old list stays.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    if (!written && error) *error = file.errorString();
    return written;
}

}  // namespace torvane
