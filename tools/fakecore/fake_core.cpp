/*
 * Serves one program at a time on a local socket and feeds it by direct sends, a streamed byte
 * source and a timed trickle. Incoming bytes gather in m_inbox, are cut into packets and recorded,
 * and then advanceScenario looks whether a waiting step can go on. New connections, the end of a
 * stream and the end of a counted trickle lead back to that method too, and it holds still while
 * either feed runs. Signals can re-enter these methods, so m_advancing and m_toppingUp keep the
 * two loops from nesting.
 */
#include "fakecore/fake_core.h"

#include "foundation/wire/wire_codec.h"

#include <QFile>

#include <algorithm>

#include <sys/socket.h>

namespace fakecore {

using torvane::DecodeInt;
using torvane::FramePacket;
using torvane::WireWriter;

QByteArray coreProtocolShort(qint32 version) { return FramePacket(0, WireWriter().int32(version).bytes()); }

QByteArray coreProtocolLong(qint32 version, qint32 maxSent, qint32 maxRead) {
    return FramePacket(0, WireWriter().int32(version).int32(maxSent).int32(maxRead).bytes());
}

FakeCore::FakeCore(QObject* parent) : QObject(parent) {
    setGreetingVersion(41);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeCore::onNewConnection);
    m_trickleTimer.setInterval(BigCoreTrickle::IntervalMs);
    connect(&m_trickleTimer, &QTimer::timeout, this, &FakeCore::trickleTick);
}

bool FakeCore::listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

void FakeCore::setGreetingVersion(qint32 version) {
    m_greeting = version >= 26 ? coreProtocolLong(version) : coreProtocolShort(version);
}

void FakeCore::onNewConnection() {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        // One program at a time: a new connection replaces the old one.
        if (m_client) {
            // The old socket is still m_client here, so without this cut abort() would emit
            // disconnected and report clientDisconnected for a program that was merely replaced.
            m_client->disconnect(this);
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = s;
        ++m_connections;
        // Half a frame from the old connection must not end up in front of the new one's first
        // bytes. m_received and m_bytes stay, so the records run on across connections.
        m_inbox.clear();
        stopFeeding();
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::bytesWritten, this, [this, s] {
            if (s == m_client) topUp();
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (s != m_client) return;
            stopFeeding();
            emit clientDisconnected();
        });
        if (!m_greeting.isEmpty()) sendRaw(m_greeting);
        emit clientConnected();
        advanceScenario();
    }
}

void FakeCore::onReadyRead(QTcpSocket* socket) {
    if (socket != m_client) return;
    const QByteArray bytes = socket->readAll();
    m_bytes += bytes;
    m_inbox += bytes;
    while (m_inbox.size() >= 6) {
        // The length counts the two opcode bytes but not itself: length 6 means 10 bytes on the
        // wire and a payload of 4. It is read as signed, so a value above the qint32 range turns
        // negative and fails the check below.
        const qint64 length = qint32(quint32(DecodeInt(QByteArrayView(m_inbox).first(4))));
        // A broken frame from the program stays in receivedBytes() for the test to see.
        if (length < 2 || m_inbox.size() < 4 + length) break;
        Packet p;
        p.opcode = quint16(DecodeInt(QByteArrayView(m_inbox).sliced(4, 2)));
        p.payload = m_inbox.mid(6, length - 2);
        m_inbox.remove(0, 4 + length);
        m_received.append(p);
        emit packetReceived(p);
    }
    advanceScenario();
}

QList<Packet> FakeCore::receivedWith(quint16 opcode) const {
    QList<Packet> out;
    for (const auto& p : m_received)
        if (p.opcode == opcode) out.append(p);
    return out;
}

QList<quint16> FakeCore::receivedOpcodes() const {
    QList<quint16> out;
    for (const auto& p : m_received) out.append(p.opcode);
    return out;
}

void FakeCore::send(quint16 opcode, const QByteArray& payload) { sendRaw(FramePacket(opcode, payload)); }

bool FakeCore::sendFields(quint16 opcode, const QString& fields) {
    const auto payload = parseFields(fields, &m_error);
    if (!payload) return false;
    send(opcode, *payload);
    return true;
}

void FakeCore::sendRaw(const QByteArray& bytes) {
    if (!m_client) return;
    m_client->write(bytes);
    m_client->flush();
}

void FakeCore::closeClient() {
    if (m_client) m_client->disconnectFromHost();
}

void FakeCore::stream(ByteSource source) {
    m_source = std::move(source);
    topUp();
}

void FakeCore::stream(std::shared_ptr<const QByteArray> bytes) {
    stream([bytes = std::move(bytes), at = qsizetype(0)](QByteArray& out, qint64 atLeast) mutable {
        // With 1,200,000 bytes and pieces of 524,288 the third piece has 151,424, and only that
        // call returns false. An empty array ends on the first call.
        const qsizetype take = std::min<qsizetype>(atLeast, bytes->size() - at);
        out.append(bytes->constData() + at, take);
        at += take;
        return at < bytes->size();
    });
}

void FakeCore::prepareBigCore(const BigCoreShape& shape) {
    auto burst = std::make_shared<BigCoreBurst>(shape);
    auto bytes = std::make_shared<QByteArray>();
    while (burst->fill(*bytes, StreamPiece)) {}
    m_prepared.append({burst, bytes});
}

void FakeCore::streamBigCore(const BigCoreShape& shape) {
    for (const Prepared& prepared : std::as_const(m_prepared)) {
        if (prepared.burst->shape() != shape) continue;
        m_burst = prepared.burst;
        stream(prepared.bytes);
        return;
    }
    auto burst = std::make_shared<BigCoreBurst>(shape);
    m_burst = burst;
    stream([burst](QByteArray& out, qint64 atLeast) { return burst->fill(out, atLeast); });
}

void FakeCore::topUp() {
    if (m_toppingUp || !m_source) return;
    if (!hasClient()) {
        m_source = {};
        return;
    }
    m_toppingUp = true;
    // No flush here: the socket writes when the event loop lets it and says so with
    // bytesWritten, which brings us back for the next piece.
    while (m_source && m_client->bytesToWrite() < StreamWindow) {
        QByteArray piece;
        const bool more = m_source(piece, StreamPiece);
        if (!piece.isEmpty()) m_client->write(piece);
        if (!more) m_source = {};
    }
    // Cleared before streamFinished, so a slot can start the next stream from the signal without
    // topUp turning it away.
    m_toppingUp = false;
    if (!m_source) {
        emit streamFinished();
        advanceScenario();
    }
}

void FakeCore::startTrickle(const BigCoreShape& shape, qint64 steps) {
    m_trickle = std::make_unique<BigCoreTrickle>(shape);
    m_trickleLeft = steps;
    m_trickleTimer.start();
}

void FakeCore::trickleTick() {
    if (!hasClient()) {
        m_trickleTimer.stop();
        return;
    }
    // Bytes streamed from memory are cut by size, not at frames, so a step written between two
    // pieces could land inside a frame.
    if (streaming() || !m_trickle) return;  // the burst goes first
    sendRaw(m_trickle->step());
    // With 3 steps the count goes 2, 1, 0 and the third tick stops the timer; a count of 0 is
    // never lowered. The timer stops first because advanceScenario does not go on while
    // trickling() is true.
    if (m_trickleLeft > 0 && --m_trickleLeft == 0) {
        m_trickleTimer.stop();
        advanceScenario();
    }
}

void FakeCore::stopFeeding() {
    m_source = {};
    m_trickleTimer.stop();
    m_trickleLeft = 0;
}

void FakeCore::resetClient() {
    if (!m_client) return;
    // Lingering for no time makes the close send a reset.
    const linger hard{1, 0};
    ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // The socket's signals stay connected here, unlike when a program is replaced, so
    // clientDisconnected is still emitted.
    stopFeeding();
    m_client->abort();
}

bool FakeCore::playScenario(const QString& text) {
    ParseResult parsed = parseScenario(text);
    if (!parsed.ok()) {
        m_error = parsed.error;
        return false;
    }
    m_error.clear();
    m_scenario = parsed.steps;
    m_scenarioPos = 0;
    m_waitCursor = m_received.size();
    advanceScenario();
    return true;
}

bool FakeCore::playScenarioFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return playScenario(QString::fromUtf8(file.readAll()));
}

void FakeCore::advanceScenario() {
    // A stream short enough to end inside streamBigCore() calls back here; the flag turns that
    // call away and the loop below simply goes on.
    if (m_advancing || !scenarioRunning() || !hasClient()) return;
    m_advancing = true;
    while (scenarioRunning() && hasClient() && !streaming() && !trickling()) {
        const ScenarioStep& step = m_scenario[m_scenarioPos];
        if (step.kind == ScenarioStep::WaitFor) {
            qsizetype found = -1;
            for (qsizetype i = m_waitCursor; i < m_received.size() && found < 0; ++i)
                if (m_received[i].opcode == step.opcode) found = i;
            if (found < 0) break;  // goes on when the packet comes
            // Packets passed over are used up too: with opcodes 7, 5, 7 received, wait-for 5 moves
            // the cursor to 2, and a following wait-for 7 takes the last packet, not the first.
            m_waitCursor = found + 1;
        } else if (step.kind == ScenarioStep::Send) {
            send(step.opcode, step.bytes);
        } else if (step.kind == ScenarioStep::Raw) {
            sendRaw(step.bytes);
        } else if (step.kind == ScenarioStep::BigCore) {
            // Moved on before the call, since streamFinished can be emitted inside it and a slot
            // should then find this step done.
            ++m_scenarioPos;
            streamBigCore(step.shape);
            continue;
        } else if (step.kind == ScenarioStep::Trickle) {
            ++m_scenarioPos;
            startTrickle(step.shape, step.count);
            continue;
        } else if (step.kind == ScenarioStep::Close) {
            ++m_scenarioPos;
            closeClient();
            continue;
        }
        ++m_scenarioPos;
    }
    m_advancing = false;
    if (!scenarioRunning() && !streaming() && !trickling() && !m_scenario.isEmpty()) {
        // Emptied before the signal, so a slot can play a new scenario without its steps being
        // cleared.
        m_scenario.clear();
        m_scenarioPos = 0;
        emit scenarioFinished();
    }
}

}  // namespace fakecore
