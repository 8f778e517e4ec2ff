#pragma once
// The one TCP connection to the core: connecting (asynchronously, with a time-out),
// the handshake, the receive pump, the disconnect handling and the automatic reconnect.

#include "core_link/link_hooks.h"
#include "protocol/core_sender.h"
#include "protocol/dispatcher.h"
#include "protocol/protocol_log.h"
#include "protocol/receiver.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace torvane {

class Clock;
class Commands;
class Console;
class Prompter;
class Settings;
class ShellState;

class CoreConnection : public QObject, public CoreSender {
    Q_OBJECT
public:
    static constexpr int ReconnectIntervalMs = 3000;
    static constexpr int ConnectTimeoutMs = 10000;
    // Packets are dispatched for this long, then the event loop gets its turn and the
    // pump goes on in the next one: the window keeps painting during long bursts. A
    // slice and the repaint that follows it must fit in one frame (16 ms) together.
    static constexpr int DispatchSliceMs = 4;
    // A slice that follows a long absence (a repaint of a busy list takes 10 ms and more)
    // is cut short so that the absence and the slice together stay within this, and the
    // rest of the frame is left to whatever else waits; never shorter than MinSliceMs.
    static constexpr int TurnBudgetMs = 12;
    static constexpr int MinSliceMs = 1;
    // The clock is read once per this many packets: a login brings hundreds of thousands
    // of packets of a microsecond or less, each hardly dearer than a reading of the clock.
    static constexpr int PacketsPerClockRead = 16;
    // Bytes read ahead of the packet being assembled. The rest waits in the kernel, so a
    // core that sends faster than we dispatch is slowed down instead of filling memory.
    static constexpr qint64 ReadAheadBytes = 4 * 1024 * 1024;
    // The most one read from the socket takes: the bytes go straight from the kernel into
    // the receive buffer (the socket keeps no buffer of its own), in pieces small enough
    // to be cut while they are still in the processor's cache.
    static constexpr qint64 ReadChunkBytes = 256 * 1024;

    CoreConnection(Dispatcher& dispatcher, LinkHooks& hooks, Settings& settings, Console& console,
                   ShellState& shell, Prompter& prompter, Clock& clock, QObject* parent = nullptr);
    ~CoreConnection() override;

    void setCommands(Commands* commands) { m_commands = commands; }

    // File menu "Connect to core", the start-up timer and the reconnect timer.
    void connectToCore();
    // File menu "Disconnect from core": the disconnect handling runs even when not connected.
    void disconnectFromCore();
    // The reconnect timer's handler.
    void reconnectTick();

    // CoreSender
    bool isConnected() const override;
    void sendToCore(quint16 opcode, QByteArrayView payload) override;

    bool isConnecting() const;
    // From the connected handling to the disconnected one: the tables of a connection exist.
    bool sessionUp() const { return m_sessionUp; }
    bool shuttingDown() const { return m_shuttingDown; }
    // Reconnect ticks would do nothing from now on, so the timer stops too.
    void setShuttingDown() {
        m_shuttingDown = true;
        m_reconnect.stop();
    }
    int protocolInUse() const { return m_protocolInUse; }
    bool reconnectArmed() const { return m_reconnect.isActive(); }
    int reconnectInterval() const { return m_reconnect.interval(); }
    void setReconnectInterval(int ms) { m_reconnect.setInterval(ms); }
    int connectTimeout() const { return m_connectTimeout.interval(); }
    void setConnectTimeout(int ms) { m_connectTimeout.setInterval(ms); }
    bool receiveBusy() const { return m_busy; }  // ReceiveBusy
    // Turns of the event loop in which the receive pump cut packets, for diagnostics.
    quint64 pumpTurns() const { return m_pumpTurns; }
    const Receiver& receiver() const { return m_receiver; }
    qint64 lastReconnectAllTime = 0;
    double nextServerCleanupTime = 0;

signals:
    void connectedToCore();      // after the connected handling
    void disconnectedFromCore();  // after the disconnected handling
    void handshakeDone(int protocolVersion);

private:
    enum class Stop { Drained, BadFirstPacket, BrokenLength, Closed, SliceOver };

    void onSocketConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSocketDisconnected();
    void onReadyRead();
    bool pullFromSocket();
    void pump();
    Stop cut(bool draining);
    // How long the next slice may run, `now` being its start.
    int sliceMs(qint64 now) const;
    void schedulePump();
    void failAttempt(const QString& errorText);
    void closeConnection();  // closes and runs the disconnected handling
    void handleConnected();
    void handleDisconnected();
    void decodeCoreProtocol(QByteArrayView body);
    void decodeBadPassword();
    void reportBadFirstPacket();
    void reportBrokenLength(qint32 length);

    Dispatcher& m_dispatcher;
    LinkHooks& m_hooks;
    Settings& m_settings;
    Console& m_console;
    ShellState& m_shell;
    Prompter& m_prompter;
    Clock& m_clock;
    Commands* m_commands = nullptr;

    QTcpSocket m_socket;
    Receiver m_receiver;
    QTimer m_reconnect;
    QTimer m_connectTimeout;
    QTimer m_pumpTimer;
    quint64 m_pumpTurns = 0;
    qint64 m_sliceOverAt = -1;  // when a slice last ran out with packets left; -1 after none
    bool m_busy = false;  // a pump pass is running (a decoder may open a nested event loop)
    bool m_closing = false;
    // A read found the connection closed by the core or broken. The socket says so only
    // to a read, and then without a signal: the disconnect handling follows the read.
    bool m_peerGone = false;
    bool m_sessionUp = false;  // the connected handling ran and the disconnected one not yet
    bool m_shuttingDown = false;
    int m_protocolInUse = 11;
};

}  // namespace torvane
