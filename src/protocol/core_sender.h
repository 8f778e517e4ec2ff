#pragma once
#include <QByteArrayView>

namespace torvane {

// The one way out to the core. While the connection is down every command is dropped
// silently: nothing is queued, nothing is reported.
class CoreSender {
public:
    virtual ~CoreSender() = default;
    virtual bool isConnected() const = 0;
    virtual void sendToCore(quint16 opcode, QByteArrayView payload) = 0;
};

}  // namespace torvane
