#include "links/link_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace torvane {

LinkListener::LinkListener(QObject* parent) : LinkListener(Limits{}, parent) {}

LinkListener::LinkListener(Limits limits, QObject* parent)
    : QObject(parent), m_limits(limits), m_server(new QTcpServer(this)) {
    // Connections are taken as they come; Qt's own queue of pending ones stays short.
    connect(m_server, &QTcpServer::newConnection, this, &LinkListener::accept);
}

LinkListener::~LinkListener() = default;

bool LinkListener::listen(quint16 port) {
    // Browsers may start many copies at once (a page of links opened together); the
    // kernel's queue of not yet accepted connections must hold them all.
    m_server->setListenBacklogSize(m_limits.maxConnections);
    return m_server->listen(QHostAddress(QHostAddress::LocalHost), port);
}
bool LinkListener::isListening() const { return m_server->isListening(); }
quint16 LinkListener::port() const { return m_server->serverPort(); }

void LinkListener::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const bool fromHere = socket->peerAddress() == QHostAddress(QHostAddress::LocalHost);
        if (!fromHere || m_open >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        watch(socket);
    }
}

void LinkListener::watch(QTcpSocket* socket) {
    ++m_open;
    socket->setReadBufferSize(m_limits.maxMessageBytes + 1);
    struct Pending {
        QByteArray message;
        bool done = false;
    };
    auto pending = std::make_shared<Pending>();
    // The timer is the socket's child: the handlers below go with the socket.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);

    // Whatever ends the connection ends it once.
    auto finish = [this, socket, pending, timer](bool handle) {
        if (pending->done) return;
        pending->done = true;
        timer->stop();
        --m_open;
        socket->abort();
        socket->deleteLater();
        if (!handle) return;
        if (const auto decoded = DecodeLinkMessage(pending->message)) emit linkReceived(decoded->kind, decoded->link);
    };
    auto read = [this, socket, pending, timer, finish] {
        if (pending->done) return;
        pending->message += socket->readAll();
        if (pending->message.size() > m_limits.maxMessageBytes) return finish(false);
        if (!pending->message.isEmpty()) timer->start(m_limits.quietMs);
    };

    connect(socket, &QTcpSocket::readyRead, timer, read);
    connect(socket, &QTcpSocket::readChannelFinished, timer, [read, finish] {
        read();
        finish(true);
    });
    connect(socket, &QTcpSocket::disconnected, timer, [finish] { finish(true); });
    connect(timer, &QTimer::timeout, timer, [finish] { finish(true); });
    timer->start(m_limits.idleMs);
    if (socket->bytesAvailable() > 0) read();
}

}  // namespace torvane
