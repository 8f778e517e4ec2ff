#pragma once
// The running instance's ear for links from later starts: a TCP server on 127.0.0.1
// only. Holding its port is what makes an instance the one that receives links.
//
// A connection carries one message. It is complete when the sender shuts its side, or
// when no more bytes come for a short while after some did (senders that never close).
// A connection that sends nothing for too long, or more than a message may hold, is
// closed without a link; so is one from any address but 127.0.0.1.

#include "links/link_message.h"

#include <QByteArray>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace torvane {

class LinkListener : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int idleMs = 3000;          // nothing received this long after connecting: closed
        int quietMs = 200;          // after the last bytes, the message is taken as whole
        int maxConnections = 1024;  // beyond this a new connection is closed at once
        qsizetype maxMessageBytes = MaxLinkMessageBytes;
    };

    explicit LinkListener(QObject* parent = nullptr);
    LinkListener(Limits limits, QObject* parent = nullptr);
    ~LinkListener() override;

    // False when the port is taken: another instance runs (or another program holds it).
    // Port 0 takes a free one (tests).
    bool listen(quint16 port = LinkPort);
    bool isListening() const;
    quint16 port() const;
    int openConnections() const { return m_open; }

signals:
    void linkReceived(qint32 kind, const QByteArray& link);

private:
    void accept();
    void watch(QTcpSocket* socket);

    Limits m_limits;
    QTcpServer* m_server;
    int m_open = 0;
};

}  // namespace torvane
