/*
 * A single malformed sequence switches the whole text to Latin-1, which maps every byte, so
 * nothing is dropped.
 */
#include "foundation/text/raw_text.h"

#include <QStringDecoder>

namespace torvane {

QString DisplayText(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError()) return QString::fromLatin1(raw);
    return text;
}

}  // namespace torvane
