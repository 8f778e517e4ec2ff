#include "fakecore/fake_core.h"

#include "foundation/wire/wire_codec.h"

namespace fakecore {

using torvane::DecodeInt;
using torvane::FramePacket;
using torvane::WireWriter;

FakeCore::FakeCore(QObject* parent) : QObject(parent) {
    setGreetingVersion(41);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeCore::onNewConnection);
}

bool FakeCore::listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

void FakeCore::setGreetingVersion(qint32 version) {
    WireWriter w;
    w.int32(version);
    if (version >= 26) w.int32(59).int32(68);  // highest opcodes sent and read, as current cores do
    m_greeting = FramePacket(0, w.bytes());
}

void FakeCore::onNewConnection() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        if (m_client) m_client->deleteLater();
        m_client = s;
        ++m_connections;
        m_inbox.clear();
        connect(s, &QTcpSocket::readyRead, this, &FakeCore::onReadyRead);
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (s == m_client) emit clientDisconnected();
        });
        if (!m_greeting.isEmpty()) s->write(m_greeting);
        emit clientConnected();
    }
}

void FakeCore::onReadyRead() {
    const QByteArray bytes = m_client->readAll();
    m_bytes += bytes;
    m_inbox += bytes;
    while (m_inbox.size() >= 6) {
        const qint64 length = qint32(quint32(DecodeInt(QByteArrayView(m_inbox).first(4))));
        if (length < 2 || m_inbox.size() < 4 + length) break;
        Packet p;
        p.opcode = quint16(DecodeInt(QByteArrayView(m_inbox).sliced(4, 2)));
        p.payload = m_inbox.mid(6, length - 2);
        m_inbox.remove(0, 4 + length);
        m_received.append(p);
        emit packetReceived(p);
    }
}

QList<Packet> FakeCore::receivedWith(quint16 opcode) const {
    QList<Packet> out;
    for (const auto& p : m_received)
        if (p.opcode == opcode) out.append(p);
    return out;
}

void FakeCore::send(quint16 opcode, const QByteArray& payload) { sendRaw(FramePacket(opcode, payload)); }

void FakeCore::sendRaw(const QByteArray& bytes) {
    if (!m_client) return;
    m_client->write(bytes);
    m_client->flush();
}

void FakeCore::closeClient() {
    if (m_client) m_client->disconnectFromHost();
}

}  // namespace fakecore
