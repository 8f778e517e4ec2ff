#pragma once
// Recordings of real cores kept in tests/data/recorded (see its README): their frames as
// the decoders take them, and the events that were noted while they were made. A missing
// or unreadable file fails the test that asked for it, naming the file.

#include <QByteArray>
#include <QString>
#include <vector>

namespace torvane::test {

struct RecordedFrame {
    qint64 offset = 0;  // where the frame starts in the file
    quint16 opcode = 0;
    QByteArray body;  // opcode (2 bytes) + payload
};

struct RecordedEvent {
    qint64 offset = 0;  // bytes of the recording received when it happened
    double seconds = 0;  // since the connect
    QString what;        // "telnet: pause 1", "seen: File_info num=1 state=1 ..."
};

// The full path of a recording, `name` relative to tests/data/recorded.
QString RecordedPath(const QString& name);
// Every frame, the core's greeting (opcode 0) first.
std::vector<RecordedFrame> RecordedFrames(const QString& name);
// The lines of the `.events.txt` beside a `.bin`.
std::vector<RecordedEvent> RecordedEvents(const QString& name);
// The first event whose text contains `what`: its offset, or -1 (and a failure) when none.
qint64 RecordedEventOffset(const QString& name, const QString& what);

// The big core's login burst at version 11: 20,001 servers and 2,001 downloads.
inline std::vector<RecordedFrame> RecordedLoginFrames() { return RecordedFrames(QStringLiteral("bigcore-login-v11.bin")); }

}  // namespace torvane::test
