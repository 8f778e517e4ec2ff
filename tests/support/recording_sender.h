#pragma once
// A connection stand-in that keeps every frame sent while it counts as connected.

#include "foundation/wire/wire_codec.h"
#include "protocol/core_sender.h"

#include <QByteArray>

namespace torvane::test {

class FrameRecorder : public CoreSender {
public:
    QByteArray wire;
    bool connected = true;
    bool isConnected() const override { return connected; }
    void sendToCore(quint16 opcode, QByteArrayView payload) override {
        if (connected) wire += FramePacket(opcode, payload);
    }
};

}  // namespace torvane::test
