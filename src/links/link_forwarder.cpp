#include "links/link_forwarder.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace torvane {

LinkForwarder::LinkForwarder(quint16 port, int limitMs, QObject* parent)
    : QObject(parent), m_port(port), m_limitMs(limitMs), m_socket(new QTcpSocket(this)), m_limit(new QTimer(this)) {
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, &LinkForwarder::fail);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        m_toWrite -= bytes;
        if (m_toWrite == 0) written();
    });
    connect(m_socket, &QTcpSocket::readChannelFinished, this, &LinkForwarder::closedByPeer);
    connect(m_socket, &QTcpSocket::disconnected, this, &LinkForwarder::closedByPeer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) closedByPeer();
        else fail();
    });
}

void LinkForwarder::send(qint32 kind, const QByteArray& link) {
    const QByteArray message = EncodeLinkMessage(kind, link);
    if (message.size() > MaxLinkMessageBytes) {
        // Delivered after the caller has connected to finished.
        QTimer::singleShot(0, this, &LinkForwarder::fail);
        return;
    }
    m_limit->start(m_limitMs);
    connect(m_socket, &QTcpSocket::connected, this, [this, message] {
        m_toWrite = message.size();
        m_socket->write(message);
    });
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port);
}

void LinkForwarder::written() {
    // Qt has no half-close of its own: shutting the sending side tells the listener the
    // message is whole while the socket still sees the listener close in return.
    m_shut = ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR) == 0;
    if (!m_shut) fail();
}

void LinkForwarder::closedByPeer() {
    // Closing before the whole message went out is no delivery.
    if (m_shut) end(true);
    else fail();
}

void LinkForwarder::fail() { end(false); }

void LinkForwarder::end(bool delivered) {
    if (m_ended) return;
    m_ended = true;
    m_limit->stop();
    m_socket->abort();
    emit finished(delivered);
}

bool ForwardLink(qint32 kind, const QByteArray& link, quint16 port, int limitMs) {
    LinkForwarder forwarder(port, limitMs);
    QEventLoop loop;
    bool delivered = false;
    bool ended = false;
    QObject::connect(&forwarder, &LinkForwarder::finished, &loop, [&](bool ok) {
        delivered = ok;
        ended = true;
        loop.quit();
    });
    forwarder.send(kind, link);
    if (!ended) loop.exec();
    return delivered;
}

}  // namespace torvane
