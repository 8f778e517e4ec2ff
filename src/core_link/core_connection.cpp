#include "core_link/core_connection.h"

#include "core_link/shell_state.h"
#include "foundation/clock.h"
#include "foundation/console.h"
#include "foundation/prompter.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "settings/settings.h"

#include <algorithm>

namespace torvane {

CoreConnection::CoreConnection(Dispatcher& dispatcher, LinkHooks& hooks, Settings& settings,
                               Console& console, ShellState& shell, Prompter& prompter, Clock& clock,
                               QObject* parent)
    : QObject(parent),
      m_dispatcher(dispatcher),
      m_hooks(hooks),
      m_settings(settings),
      m_console(console),
      m_shell(shell),
      m_prompter(prompter),
      m_clock(clock) {
    m_reconnect.setInterval(ReconnectIntervalMs);
    connect(&m_reconnect, &QTimer::timeout, this, &CoreConnection::reconnectTick);
    m_connectTimeout.setSingleShot(true);
    m_connectTimeout.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimeout, &QTimer::timeout, this, [this] {
        if (isConnecting()) failAttempt(tr("Connection timed out."));
    });
    m_pumpTimer.setObjectName(QStringLiteral("receivePump"));
    m_pumpTimer.setSingleShot(true);
    connect(&m_pumpTimer, &QTimer::timeout, this, &CoreConnection::pump);

    connect(&m_socket, &QTcpSocket::connected, this, &CoreConnection::onSocketConnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &CoreConnection::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &CoreConnection::onSocketDisconnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &CoreConnection::onReadyRead);

    // Our own steps of the connected and disconnected handling, in their places among
    // the subsystems' steps.
    m_hooks.onConnected(ConnectStep::ReceiveState, [this] {
        m_receiver.reset();
        m_sliceOverAt = -1;
    });
    m_hooks.onConnected(ConnectStep::Times, [this] {
        lastReconnectAllTime = m_clock.now();
        nextServerCleanupTime = double(m_clock.now()) + 1800;
    });
    m_hooks.onConnected(ConnectStep::SendSettingsButton, [this] { m_shell.setSendSettingsEnabled(true); });
    m_hooks.onDisconnected(DisconnectStep::ReceiveState, [this] {
        m_receiver.reset();
    });
    m_hooks.onDisconnected(DisconnectStep::SendSettingsButton, [this] { m_shell.setSendSettingsEnabled(false); });

    m_dispatcher.add(opcode::CoreProtocol, [this](QByteArrayView body) { decodeCoreProtocol(body); });
    m_dispatcher.add(opcode::BadPassword, [this](QByteArrayView) { decodeBadPassword(); });

    // Without a password in use there is none to keep.
    connect(&m_settings, &Settings::changed, this, [this](SettingId name) {
        if (name == S::usepw && !m_settings.get(S::usepw)) m_settings.set(S::pass, QString());
    });
}

CoreConnection::~CoreConnection() {
    m_shuttingDown = true;
    m_socket.disconnect(this);
    m_socket.abort();
}

bool CoreConnection::isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

bool CoreConnection::isConnecting() const {
    const auto s = m_socket.state();
    return s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState;
}

void CoreConnection::sendToCore(quint16 opcode, QByteArrayView payload) {
    if (!isConnected()) return;
    qCDebug(lcProtocol) << "sent opcode" << opcode << "length" << payload.size() + 2;
    m_socket.write(FramePacket(opcode, payload));
}

// ---- connecting ------------------------------------------------------------------------

void CoreConnection::connectToCore() {
    if (m_shuttingDown) return;
    m_shell.setStatusText(tr("Connecting to core..."));
    if (isConnected() || isConnecting() || m_sessionUp) closeConnection();

    bool ok = false;
    const QString portText = m_settings.get(S::port);
    const int port = portText.trimmed().toInt(&ok, 10);
    if (!ok || port < 0 || port > 65535) {
        // A port that is not a number stops the attempt before anything is tried.
        const QString error = tr("'%1' is not a valid port number.").arg(portText);
        m_console.addLine(error);
        m_prompter.message(error);
        return;
    }
    m_closing = false;
    m_peerGone = false;
    m_connectTimeout.start();
    // Asynchronous: the window keeps painting while the attempt runs. Unbuffered: reads
    // go from the kernel straight into the receive buffer instead of through the
    // socket's own buffer, a copy and an allocation fewer for every block the core sends.
    m_socket.connectToHost(m_settings.get(S::host), quint16(port), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void CoreConnection::onSocketConnected() {
    m_connectTimeout.stop();
    handleConnected();
}

void CoreConnection::onSocketError(QAbstractSocket::SocketError error) {
    if (m_closing) return;
    if (!m_sessionUp) {
        failAttempt(m_socket.errorString());
        return;
    }
    if (error == QAbstractSocket::RemoteHostClosedError) return;  // disconnected() follows
    qCDebug(lcProtocol) << "socket error" << m_socket.errorString();
    closeConnection();
}

void CoreConnection::onSocketDisconnected() {
    if (m_closing || !m_sessionUp) return;
    // A core often says its last word and hangs up at once (a refused password): hand
    // on every complete packet before the disconnect handling empties the buffer.
    if (!m_busy) {
        m_busy = true;
        const Stop stop = cut(true);
        m_busy = false;
        if (!m_sessionUp) return;  // a decoder closed it already
        if (stop == Stop::BadFirstPacket || stop == Stop::BrokenLength) {
            const qint32 length = m_receiver.lastLength();
            closeConnection();
            if (stop == Stop::BadFirstPacket) reportBadFirstPacket();
            else reportBrokenLength(length);
            return;
        }
    }
    closeConnection();
}

void CoreConnection::failAttempt(const QString& errorText) {
    m_connectTimeout.stop();
    m_console.addLine(errorText);
    m_console.addLine(tr("Can't connect to core."));
    closeConnection();
}

void CoreConnection::disconnectFromCore() { closeConnection(); }

void CoreConnection::closeConnection() {
    m_closing = true;
    m_connectTimeout.stop();
    m_pumpTimer.stop();
    m_socket.abort();
    handleDisconnected();
    m_closing = false;
}

// ---- connected and disconnected handling ---------------------------------------------------

void CoreConnection::handleConnected() {
    m_sessionUp = true;
    m_hooks.runConnected();
    m_console.addLine(tr("Connected with core."));
    m_shell.setStatusText(tr("Connected with core."));
    emit connectedToCore();
    // The greeting may have come with the connection itself.
    onReadyRead();
}

void CoreConnection::handleDisconnected() {
    m_sessionUp = false;
    m_hooks.runDisconnected();
    m_console.addLine(tr("Disconnected from core."));
    m_shell.setStatusText(tr("Disconnected from core."));
    if (!m_shuttingDown) m_reconnect.start();
    emit disconnectedFromCore();
}

void CoreConnection::reconnectTick() {
    if (m_shuttingDown) return;
    m_reconnect.stop();
    // A connection that is up or being made is left alone.
    if (isConnected() || isConnecting()) return;
    if (m_settings.get(S::recon)) connectToCore();
}

// ---- receiving ---------------------------------------------------------------------------

void CoreConnection::onReadyRead() {
    if (!m_sessionUp) return;
    pullFromSocket();
    if (m_peerGone) onSocketDisconnected();
    else if (m_receiver.buffered() >= 6) schedulePump();
}

bool CoreConnection::pullFromSocket() {
    if (m_peerGone) return false;
    const qint64 room = std::max<qint64>(ReadAheadBytes, m_receiver.frontPacketSize()) - m_receiver.buffered();
    const qint64 take = std::min(room, ReadChunkBytes);
    if (take <= 0) return false;
    // A read is tried even when the kernel reports nothing waiting: only a read learns
    // that the core has hung up.
    const qint64 got = m_socket.read(m_receiver.appendSpace(take), take);
    m_receiver.appended(got);
    if (got < 0) m_peerGone = true;
    return got > 0;
}

void CoreConnection::schedulePump() {
    if (m_pumpTimer.isActive() || m_busy) return;
    // With "lower CPU" one packet is handled per 1 ms tick; otherwise the next event
    // loop turn goes on at once.
    m_pumpTimer.start(m_settings.get(S::lowercpuondlqueue) ? 1 : 0);
}

CoreConnection::Stop CoreConnection::cut(bool draining) {
    const bool onePerTick = !draining && m_settings.get(S::lowercpuondlqueue);
    const qint64 start = m_clock.monotonicMs();
    const qint64 sliceEnd = start + sliceMs(start);
    for (int packets = 1;; ++packets) {
        // A decoder, or whatever ran inside one, may have closed the connection.
        if (!m_sessionUp || (!draining && !isConnected())) return Stop::Closed;
        switch (m_receiver.next(m_dispatcher)) {
        case Receiver::Step::NeedMore:
            if (!pullFromSocket()) return Stop::Drained;
            // A huge packet is read in many pieces, and a fast core keeps the kernel's
            // buffer full: the slice ends on time while the packet is assembled too.
            if (!draining && m_clock.monotonicMs() >= sliceEnd) return Stop::SliceOver;
            continue;
        case Receiver::Step::BadFirstPacket:
            return Stop::BadFirstPacket;
        case Receiver::Step::BrokenLength:
            return Stop::BrokenLength;
        case Receiver::Step::Dispatched:
            break;
        }
        if (draining) continue;
        if (onePerTick || (packets % PacketsPerClockRead == 0 && m_clock.monotonicMs() >= sliceEnd))
            return Stop::SliceOver;
    }
}

int CoreConnection::sliceMs(qint64 now) const {
    // The time since the last slice ran out is what the event loop did meanwhile.
    if (m_sliceOverAt < 0) return DispatchSliceMs;
    return int(std::clamp<qint64>(TurnBudgetMs - (now - m_sliceOverAt), MinSliceMs, DispatchSliceMs));
}

void CoreConnection::pump() {
    if (m_busy || !isConnected() || !m_sessionUp) return;
    ++m_pumpTurns;
    m_busy = true;
    const Stop stop = cut(false);
    m_busy = false;
    // Only a slice that ran out is followed by one more soon; after any other stop the
    // next slice is a fresh start.
    m_sliceOverAt = stop == Stop::SliceOver ? m_clock.monotonicMs() : -1;
    switch (stop) {
    case Stop::BadFirstPacket:
        closeConnection();
        reportBadFirstPacket();
        break;
    case Stop::BrokenLength: {
        const qint32 length = m_receiver.lastLength();
        closeConnection();
        reportBrokenLength(length);
        break;
    }
    case Stop::SliceOver:
        schedulePump();
        break;
    case Stop::Drained:
    case Stop::Closed:
        break;
    }
    if (m_peerGone && m_sessionUp) onSocketDisconnected();
}

void CoreConnection::reportBadFirstPacket() {
    m_console.addLine(tr("ERROR! Got bad GUI Protocol Packet!"));
    m_console.addLine(tr("Torvane is for MLDonkey 2.00 and must use the GUI Protocol (not Telnet)"));
    m_settings.set(S::enableconsole, true);
}

void CoreConnection::reportBrokenLength(qint32 length) {
    m_console.addLine(tr("Broken packet from core (length field %1): connection closed.").arg(length));
}

// ---- handshake ---------------------------------------------------------------------------

void CoreConnection::decodeCoreProtocol(QByteArrayView body) {
    // Current cores add the highest opcodes they send and read; only the version counts.
    WireReader in(body, 2);
    const qint32 version = in.int32();
    in.requireComplete();
    if (version < 10) {
        closeConnection();
        m_console.addLine(tr("ERROR! MLDonkey uses a old Version of the GUI Protocol. Please Update MLDonkey core."));
        m_console.addLine(tr("Torvane is for MLDonkey 2.00 and must use the GUI Protocol (not Telnet)"));
        m_shell.setStatusText(tr("Error while connecting to core!"));
        m_settings.set(S::enableconsole, true);
        return;
    }
    m_shell.setViewsEnabled(true);
    m_console.addLine(tr("MLDonkey core supports GUI Protocol Version: %1").arg(version));
    if (version == 10) {
        m_protocolInUse = 10;
        m_console.addLine(tr("Torvane support GUI Protocol Version 11, but core don't support it.! You should Upgrade!"));
    } else {
        m_protocolInUse = 11;
    }
    m_console.addLine(tr("Torvane using GUI Protocol Version: %1").arg(m_protocolInUse));
    if (m_commands) m_commands->ProtocolVersion(m_protocolInUse);
    m_shell.setStatusText(tr("Connected successfully to core."));
    const QByteArray password = m_settings.get(S::usepw) ? m_settings.get(S::pass).toUtf8() : QByteArray();
    if (m_commands) m_commands->Password(password);
    emit handshakeDone(m_protocolInUse);
}

void CoreConnection::decodeBadPassword() {
    m_console.addLine(tr("Can't connect to core! You use a bad Password!"));
    m_prompter.message(tr("Can't connect to core!") + QChar('\r') + tr("You use a bad Password!"));
}

}  // namespace torvane
