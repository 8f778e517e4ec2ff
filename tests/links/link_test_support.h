#pragma once
// Shared pieces of the link tests: a core sender that records, and loopback ports that
// never read or never answer, whole-file reads and writes.

#include "foundation/wire/wire_codec.h"
#include "protocol/core_sender.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A listening socket on 127.0.0.1 with a free port and the given backlog.
inline int ListeningLoopbackSocket(int backlog, quint16& port, sockaddr_in& address) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener, backlog);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return listener;
}

// A listening loopback socket that nobody accepts from: connections complete in the
// kernel, their bytes wait there unread, and nothing ever closes them.
class DeafPort {
public:
    DeafPort() : m_listener(ListeningLoopbackSocket(16, m_port, m_address)) {}
    ~DeafPort() { ::close(m_listener); }
    quint16 port() const { return m_port; }

private:
    quint16 m_port = 0;
    sockaddr_in m_address{};
    int m_listener;
};

// A listening loopback socket with a backlog of zero, already holding one connection it
// never accepts: the kernel drops every further connection attempt, so a connect to it
// neither succeeds nor is refused.
class SilentPort {
public:
    SilentPort() : m_listener(ListeningLoopbackSocket(0, m_port, m_address)) {
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_filler, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address);
    }
    ~SilentPort() {
        ::close(m_filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    quint16 m_port = 0;
    sockaddr_in m_address{};
    int m_listener;
    int m_filler = -1;
};

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

}  // namespace torvane::test
