#pragma once
// default.lst: the link manager's entries, one per line, each ended by CR LF.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace torvane {

// A line ends at CR, LF or CR LF. Every line is an entry, an empty one too; a last line
// without a line break is an entry as well.
QList<QByteArray> ParseLinkList(QByteArrayView content);
// Every entry followed by CR LF; no entries give no bytes.
QByteArray FormatLinkList(const QList<QByteArray>& entries);

// std::nullopt when the file does not exist or cannot be read.
std::optional<QList<QByteArray>> ReadLinkListFile(const QString& path);
// Replaces the file as a whole: a temporary file in the same folder is renamed over
// it, so a crash while writing leaves the old list. On failure `error` says why.
bool WriteLinkListFile(const QString& path, const QList<QByteArray>& entries, QString* error = nullptr);

}  // namespace torvane
