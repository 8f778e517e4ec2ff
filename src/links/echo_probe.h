#pragma once
// Finds the IPv4 address that answers for a host, within a time limit, off the main
// thread. An ICMP echo through the system's unprivileged ping socket where the system
// allows it; otherwise the host is resolved and a TCP connection to the given port is
// tried, and the address that accepted or refused it answered. Either way the outcome
// is the same: the answering address, or failure.

#include <QByteArray>
#include <QObject>
#include <QString>

class QThread;

namespace torvane {

enum class EchoMethod {
    Automatic,   // ICMP when the system allows it, else TCP
    Icmp,        // fails when ICMP sockets are not allowed
    TcpConnect,
};

class EchoProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultLimitMs = 5000;

    explicit EchoProbe(QObject* parent = nullptr);
    // Stops at once: a pending resolve or echo is abandoned, finished is not emitted.
    ~EchoProbe() override;

    // Once per probe.
    void start(const QByteArray& host, quint16 port, int limitMs = DefaultLimitMs,
               EchoMethod method = EchoMethod::Automatic);
    bool isRunning() const { return m_thread != nullptr && !m_done; }

    // Whether this process may open an unprivileged ICMP socket.
    static bool icmpAllowed();

signals:
    // The dotted IPv4 address that answered; empty on failure or when the limit passed.
    void finished(const QString& address);

private:
    void deliver(const QString& address);
    QThread* m_thread = nullptr;
    bool m_done = false;
};

}  // namespace torvane
