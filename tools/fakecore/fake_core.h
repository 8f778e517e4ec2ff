#pragma once
// A scriptable stand-in for the core's GUI port, listening on 127.0.0.1 on a port the
// system picks. It greets each connection with a chosen first packet, records every
// packet it receives and sends whatever a test asks for.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace fakecore {

struct Packet {
    quint16 opcode = 0;
    QByteArray payload;
};

class FakeCore : public QObject {
    Q_OBJECT
public:
    explicit FakeCore(QObject* parent = nullptr);

    bool listen();  // 127.0.0.1, ephemeral port
    quint16 port() const { return m_server.serverPort(); }

    // What a new connection receives first: CoreProtocol with this version (6-byte form
    // for versions below 26, the three-int32 form of current cores otherwise), or raw bytes.
    void setGreetingVersion(qint32 version);
    void setGreetingRaw(const QByteArray& bytes) { m_greeting = bytes; }

    void send(quint16 opcode, const QByteArray& payload = {});
    void sendRaw(const QByteArray& bytes);
    void closeClient();

    bool hasClient() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    int connectionCount() const { return m_connections; }
    const QList<Packet>& received() const { return m_received; }
    QList<Packet> receivedWith(quint16 opcode) const;
    const QByteArray& receivedBytes() const { return m_bytes; }
    void clearReceived() { m_received.clear(); m_bytes.clear(); }

signals:
    void clientConnected();
    void packetReceived(const fakecore::Packet& packet);
    void clientDisconnected();

private:
    void onNewConnection();
    void onReadyRead();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_greeting;
    QByteArray m_inbox;
    QByteArray m_bytes;
    QList<Packet> m_received;
    int m_connections = 0;
};

}  // namespace fakecore
