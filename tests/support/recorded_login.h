#pragma once
// The login burst recorded from a real core with 20,001 servers and 2,001 downloads:
// its frames, each as the decoders take them (opcode first, then the payload).

#include <QByteArray>
#include <QString>
#include <vector>

namespace torvane::test {

struct RecordedFrame {
    quint16 opcode = 0;
    QByteArray body;  // opcode (2 bytes) + payload
};

// Where the recording lies; empty when this checkout has no copy of it.
QString RecordedLoginPath();
// Every frame, the core's greeting (opcode 0) first; empty when the file is missing.
std::vector<RecordedFrame> RecordedLoginFrames();

}  // namespace torvane::test
