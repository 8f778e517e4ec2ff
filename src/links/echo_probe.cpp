/*
 * Runs one host probe in a thread of its own and reports a single address or an empty string.
 * EchoProbe::start moves an EchoWorker into a new thread, whose started signal calls run(); that
 * leads from a name check, through a lookup where needed, to an ICMP echo or a TCP connection.
 * Timer, lookup and socket callbacks end in finish(), which lets just the first outcome through.
 * The result crosses back by a queued signal to deliver(), which stops the thread and emits
 * finished.
 */
#include "links/echo_probe.h"

#include "links/echo_packet.h"
#include "links/link_kind.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace torvane {

namespace {

int OpenIcmpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP); }

// Lives in the probe's own thread; every step there is asynchronous, so the thread can
// be stopped at any moment without waiting for the network.
class EchoWorker : public QObject {
    Q_OBJECT
public:
    EchoWorker(QByteArray host, quint16 port, int limitMs, EchoMethod method)
        : m_host(std::move(host)), m_port(port), m_limitMs(limitMs), m_method(method) {}

    ~EchoWorker() override {
        if (m_lookupId >= 0) QHostInfo::abortHostLookup(m_lookupId);
        closeIcmp();
    }

    // Called by the thread's started signal, so that the timer, TCP socket and notifier made from
    // here on belong to that thread. The limit starts before the lookup and covers all the steps
    // together.
    void run() {
        auto* limit = new QTimer(this);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, this, [this] { finish({}); });
        limit->start(m_limitMs);

        if (!IsHostNameOrDottedAddress(m_host)) return finish({});
        const QString host = QString::fromLatin1(m_host);
        if (IsDottedIpv4Address(m_host)) return echo(QHostAddress(host));
        m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
            m_lookupId = -1;
            for (const QHostAddress& address : info.addresses())
                if (address.protocol() == QAbstractSocket::IPv4Protocol) return echo(address);
            finish({});
        });
    }

signals:
    void done(const QString& address);

private:
    void echo(const QHostAddress& address) {
        if (m_method != EchoMethod::TcpConnect) {
            m_icmp = OpenIcmpSocket();
            if (m_icmp >= 0) return sendIcmp(address);
            // Only Automatic goes on to TCP after a refused socket; a failure in sendIcmp() ends
            // the probe without trying TCP.
            if (m_method == EchoMethod::Icmp) return finish({});
        }
        connectTcp(address);
    }

    void sendIcmp(const QHostAddress& address) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address.toIPv4Address());
        const QByteArray request = IcmpEchoRequest(0, m_sequence, "torvane");
        if (::sendto(m_icmp, request.constData(), size_t(request.size()), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to) < 0)
            return finish({});
        auto* notifier = new QSocketNotifier(m_icmp, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { readIcmp(); });
    }

    void readIcmp() {
        char buffer[1500];
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // Several messages may be queued behind one activation, so it reads until the non-blocking
        // socket reports EAGAIN; on a blocking one the last call would hold up the thread.
        for (;;) {
            const ssize_t got = ::recvfrom(m_icmp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (got < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                return finish({});  // an ICMP error for our request, e.g. unreachable
            }
            // An empty optional never equals a number, so messages that aren't echo replies are
            // passed over and the loop reads on.
            if (IcmpEchoReplySequence(QByteArrayView(buffer, got)) == m_sequence)
                return finish(QHostAddress(ntohl(from.sin_addr.s_addr)).toString());
        }
    }

    void connectTcp(const QHostAddress& address) {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this, address] { finish(address.toString()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, address](QAbstractSocket::SocketError error) {
            // A refusal comes from the host itself: it is there.
            finish(error == QAbstractSocket::ConnectionRefusedError ? address.toString() : QString());
        });
        socket->connectToHost(address, m_port);
    }

    void closeIcmp() {
        if (m_icmp >= 0) ::close(m_icmp);
        m_icmp = -1;
    }

    void finish(const QString& address) {
        if (m_finished) return;
        m_finished = true;
        emit done(address);
    }

    QByteArray m_host;
    quint16 m_port;
    int m_limitMs;
    EchoMethod m_method;
    int m_lookupId = -1;
    int m_icmp = -1;
    quint16 m_sequence = 1;
    bool m_finished = false;
};

}  // namespace

EchoProbe::EchoProbe(QObject* parent) : QObject(parent) {}

EchoProbe::~EchoProbe() {
    if (!m_thread) return;
    // The wait must come before the delete, because destroying a QThread that is still running
    // aborts the program.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool EchoProbe::icmpAllowed() {
    const int fd = OpenIcmpSocket();
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void EchoProbe::start(const QByteArray& host, quint16 port, int limitMs, EchoMethod method) {
    // m_thread is kept after the probe ends, so a second call does nothing, even once the first
    // has finished.
    if (m_thread) return;
    m_thread = new QThread;
    auto* worker = new EchoWorker(host, port, limitMs, method);
    worker->moveToThread(m_thread);
    // The worker has no parent, which moveToThread() requires, so this is what frees it; Qt still
    // carries out deferred deletes when the thread finishes.
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(m_thread, &QThread::started, worker, &EchoWorker::run);
    connect(worker, &EchoWorker::done, this, &EchoProbe::deliver, Qt::QueuedConnection);
    m_thread->start();
}

void EchoProbe::deliver(const QString& address) {
    if (m_done) return;
    m_done = true;
    m_thread->quit();
    emit finished(address);
}

}  // namespace torvane

#include "echo_probe.moc"
