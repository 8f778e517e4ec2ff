#pragma once
// A later start hands its link to the running instance: one message over loopback,
// then its own side of the connection is shut. The running instance closes the
// connection once it has taken the message; that close is the sign of delivery. When
// nothing accepts, or the message is not taken within the limit, delivery failed.

#include "links/link_message.h"

#include <QByteArray>
#include <QObject>

class QTcpSocket;
class QTimer;

namespace torvane {

class LinkForwarder : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultLimitMs = 2000;

    explicit LinkForwarder(quint16 port = LinkPort, int limitMs = DefaultLimitMs, QObject* parent = nullptr);

    // Once per forwarder; finished follows, also for a link too large to send.
    void send(qint32 kind, const QByteArray& link);

signals:
    void finished(bool delivered);

private:
    void written();
    void closedByPeer();
    void fail();
    void end(bool delivered);

    quint16 m_port;
    int m_limitMs;
    QTcpSocket* m_socket;
    QTimer* m_limit;
    qint64 m_toWrite = 0;
    bool m_shut = false;
    bool m_ended = false;
};

// For the program entry before any window exists: runs its own event loop until the
// link is delivered or the limit has passed.
bool ForwardLink(qint32 kind, const QByteArray& link, quint16 port = LinkPort,
                 int limitMs = LinkForwarder::DefaultLimitMs);

}  // namespace torvane
