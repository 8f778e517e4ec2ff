/*
 * Cuts the recording at a path fixed at build time into length-prefixed frames; with no file
 * there, opening the empty path fails and the result is an empty list.
 */
#include "support/recorded_login.h"

#include "foundation/wire/wire_codec.h"

#include <QFile>

namespace torvane::test {

QString RecordedLoginPath() {
    const QString path = QStringLiteral(TORVANE_RECORDED_CORE);
    return QFile::exists(path) ? path : QString();
}

std::vector<RecordedFrame> RecordedLoginFrames() {
    QFile file(RecordedLoginPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<RecordedFrame> frames;
    qsizetype at = 0;
    while (at + 6 <= bytes.size()) {
        const qint64 length = DecodeInt(QByteArrayView(bytes).sliced(at, 4));
        // An impossible or cut-off length ends the loop, and the frames before it are still
        // returned.
        if (length < 2 || at + 4 + length > bytes.size()) break;
        const QByteArray body = bytes.mid(at + 4, length);
        frames.push_back({quint16(DecodeInt(QByteArrayView(body).first(2))), body});
        at += 4 + length;
    }
    return frames;
}

}  // namespace torvane::test
