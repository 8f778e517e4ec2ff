#pragma once
// Shared pieces of the link tests: a core sender that records, and loopback ports that
// never read or never answer.

#include "foundation/wire/wire_codec.h"
#include "protocol/core_sender.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace torvane::test {

class RecordingCore : public CoreSender {
public:
    bool connected = true;
    QList<QPair<quint16, QByteArray>> sent;  // opcode, payload; also while disconnected
    bool isConnected() const override { return connected; }
    void sendToCore(quint16 opcode, QByteArrayView payload) override { sent.append({opcode, payload.toByteArray()}); }
};

inline QByteArray WireString(QByteArrayView text) { return WireWriter().string(text).bytes(); }

// A listening loopback socket that nobody accepts from: connections complete in the
// kernel, their bytes wait there unread, and nothing ever closes them.
class DeafPort {
public:
    DeafPort() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_listener, 16);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~DeafPort() { ::close(m_listener); }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
};

// A listening loopback socket with a backlog of zero, already holding one connection it
// never accepts: the kernel drops every further connection attempt, so a connect to it
// neither succeeds nor is refused.
class SilentPort {
public:
    SilentPort() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_listener, 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), size);
    }
    ~SilentPort() {
        ::close(m_filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

}  // namespace torvane::test
