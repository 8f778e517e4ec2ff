#pragma once
// A scriptable stand-in for the core's GUI port, listening on 127.0.0.1 (port 0 lets the
// system pick one). It greets each connection with a chosen first packet, records every
// packet it receives, sends whatever it is asked to and plays scenarios (scenario.h).

#include "fakecore/scenario.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace fakecore {

struct Packet {
    quint16 opcode = 0;
    QByteArray payload;
};

// CoreProtocol as version 10/11 cores send it: one int32, length field 6.
QByteArray coreProtocolShort(qint32 version);
// CoreProtocol of current cores: version, highest opcode sent, highest read; length 14.
QByteArray coreProtocolLong(qint32 version, qint32 maxSent = 59, qint32 maxRead = 68);

class FakeCore : public QObject {
    Q_OBJECT
public:
    explicit FakeCore(QObject* parent = nullptr);

    bool listen(quint16 port = 0);  // 127.0.0.1
    quint16 port() const { return m_server.serverPort(); }

    // What a new connection receives first. The default is the long form of version 41.
    void setGreetingVersion(qint32 version);  // short form below 26, long form from 26 on
    void setGreetingShort(qint32 version) { m_greeting = coreProtocolShort(version); }
    void setGreetingLong(qint32 version) { m_greeting = coreProtocolLong(version); }
    void setGreetingRaw(const QByteArray& bytes) { m_greeting = bytes; }  // empty: say nothing

    void send(quint16 opcode, const QByteArray& payload = {});
    // Fields in the scenario form, e.g. send(19, "s:\"hello\""); false when not understood.
    bool sendFields(quint16 opcode, const QString& fields);
    void sendRaw(const QByteArray& bytes);
    void closeClient();
    // Hangs up hard, as a killed core does: the program sees a reset, not an orderly close.
    void resetClient();

    // Hands out bytes in pieces; false once the piece it just gave was the last.
    using ByteSource = std::function<bool(QByteArray& out, qint64 atLeast)>;
    // Sends what `source` hands out as fast as the program takes it, as a core sends its
    // login burst: at most StreamWindow bytes wait in the socket, topped up in pieces of
    // StreamPiece whenever some were written. Scenario steps after it wait until it ends.
    static constexpr qint64 StreamWindow = 2 * 1024 * 1024;
    static constexpr qint64 StreamPiece = 512 * 1024;
    void stream(ByteSource source);
    // The same for bytes at hand.
    void stream(std::shared_ptr<const QByteArray> bytes);
    bool streaming() const { return bool(m_source); }
    // A big core's login burst (big_core.h), streamed; lastBurst() counts what went out.
    void streamBigCore(const BigCoreShape& shape);
    // Generates that shape's whole burst now and keeps it: streamBigCore of the same shape
    // then sends it from memory, so a program that reads faster than the generator
    // writes never waits for it (a real core has its state at hand).
    void prepareBigCore(const BigCoreShape& shape);
    const BigCoreBurst* lastBurst() const { return m_burst.get(); }
    // Its state changes, one step every 100 ms once no stream is running; `steps` 0 goes
    // on until the connection ends.
    void startTrickle(const BigCoreShape& shape, qint64 steps = 0);
    bool trickling() const { return m_trickleTimer.isActive(); }
    qint64 trickleSteps() const { return m_trickle ? m_trickle->steps() : 0; }

    // Plays the steps now if a program is connected, else as soon as one connects (after
    // the greeting). Returns false, and plays nothing, when the text has an error
    // (lastError() says where). wait-for steps count packets from the scenario's start.
    bool playScenario(const QString& text);
    bool playScenarioFile(const QString& path);
    bool scenarioRunning() const { return m_scenarioPos < m_scenario.size(); }
    QString lastError() const { return m_error; }

    bool hasClient() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    int connectionCount() const { return m_connections; }
    const QList<Packet>& received() const { return m_received; }
    QList<Packet> receivedWith(quint16 opcode) const;
    QList<quint16> receivedOpcodes() const;
    const QByteArray& receivedBytes() const { return m_bytes; }  // everything, frames included
    void clearReceived() { m_received.clear(); m_bytes.clear(); }

signals:
    void clientConnected();
    void packetReceived(const fakecore::Packet& packet);
    void clientDisconnected();
    void scenarioFinished();
    void streamFinished();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void advanceScenario();
    void topUp();
    void trickleTick();
    void stopFeeding();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_greeting;
    QByteArray m_inbox;
    QByteArray m_bytes;
    QList<Packet> m_received;
    int m_connections = 0;

    QList<ScenarioStep> m_scenario;
    qsizetype m_scenarioPos = 0;
    qsizetype m_waitCursor = 0;  // first received packet a wait-for may still take
    bool m_advancing = false;

    ByteSource m_source;
    bool m_toppingUp = false;
    std::shared_ptr<BigCoreBurst> m_burst;
    struct Prepared {
        std::shared_ptr<BigCoreBurst> burst;  // at its end: counts what it generated
        std::shared_ptr<const QByteArray> bytes;
    };
    QList<Prepared> m_prepared;
    std::unique_ptr<BigCoreTrickle> m_trickle;
    qint64 m_trickleLeft = 0;  // steps still to send; 0 for endless
    QTimer m_trickleTimer;
    QString m_error;
};

}  // namespace fakecore
