/*
 * Reads recordings from the test data folder: a `.bin` is cut into length-prefixed frames, the
 * `.events.txt` beside it into tab-separated events. Both go through one reader that fails the
 * test when the file cannot be opened and yields no bytes, so the caller then gets an empty list.
 */
#include "support/recorded.h"

#include "foundation/wire/wire_codec.h"

#include <QFile>
#include <gtest/gtest.h>

namespace torvane::test {

namespace {
QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the recording " << path.toStdString() << ": " << file.errorString().toStdString();
        return {};
    }
    return file.readAll();
}
}  // namespace

QString RecordedPath(const QString& name) { return QStringLiteral(TORVANE_TEST_DATA "/recorded/") + name; }

std::vector<RecordedFrame> RecordedFrames(const QString& name) {
    const QByteArray bytes = readWhole(RecordedPath(name));
    std::vector<RecordedFrame> frames;
    qsizetype at = 0;
    // Six bytes are the smallest frame: a four-byte length, then the two-byte opcode that the
    // length counts.
    while (at + 6 <= bytes.size()) {
        const qint64 length = DecodeInt(QByteArrayView(bytes).sliced(at, 4));
        // Below 2 there is no opcode to read; past the end the frame is cut short. Either leaves
        // `at` short of the file size, which the check after the loop reports.
        if (length < 2 || at + 4 + length > bytes.size()) break;
        const QByteArray body = bytes.mid(at + 4, length);
        frames.push_back({at, quint16(DecodeInt(QByteArrayView(body).first(2))), body});
        at += 4 + length;
    }
    EXPECT_EQ(at, bytes.size()) << name.toStdString() << " does not cut into whole frames";
    return frames;
}

std::vector<RecordedEvent> RecordedEvents(const QString& name) {
    QString eventsName = name;
    eventsName.replace(QStringLiteral(".bin"), QStringLiteral(".events.txt"));
    const QByteArray text = readWhole(RecordedPath(eventsName));
    std::vector<RecordedEvent> events;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 3) continue;
        // The text may hold tabs of its own, so the fields from the third on are joined again.
        events.push_back({fields[0].toLongLong(), fields[1].toDouble(), QString::fromUtf8(fields.mid(2).join('\t'))});
    }
    return events;
}

qint64 RecordedEventOffset(const QString& name, const QString& what) {
    for (const RecordedEvent& e : RecordedEvents(name))
        if (e.what.contains(what)) return e.offset;
    ADD_FAILURE() << "no event \"" << what.toStdString() << "\" in the events of " << name.toStdString();
    return -1;
}

}  // namespace torvane::test
