/*
 * Runs one blocking whois exchange: a TCP socket and a timer work inside a local event loop, and
 * their handlers end it through one shared closure that keeps the first outcome. The interrupt
 * object, guarded by its mutex, lets another thread quit that loop. It holds the loop pointer only
 * between arm() and disarm(), so a trigger cannot reach a loop that is gone.
 */
#include "servers/whois_query.h"

#include "servers/whois_reply.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace torvane {

void WhoisInterrupt::trigger() {
    std::lock_guard lock(mutex_);
    triggered_ = true;
    // The loop lives on the look-up thread: ask it to quit from there.
    if (waiting_) QMetaObject::invokeMethod(waiting_, "quit", Qt::QueuedConnection);
}

bool WhoisInterrupt::triggered() const {
    std::lock_guard lock(mutex_);
    return triggered_;
}

// A trigger() that comes after this but before exec() is not lost: its quit is queued and runs
// once the loop starts.
bool WhoisInterrupt::arm(QEventLoop* loop) {
    std::lock_guard lock(mutex_);
    if (triggered_) return false;
    waiting_ = loop;
    return true;
}

void WhoisInterrupt::disarm() {
    std::lock_guard lock(mutex_);
    waiting_ = nullptr;
}

WhoisReplyText RunWhoisQuery(const WhoisEndpoint& endpoint, const QByteArray& query,
                             QDeadlineTimer deadline, WhoisInterrupt& interrupt) {
    using Status = WhoisReplyText::Status;
    WhoisReplyText reply;
    bool finished = false;

    QEventLoop loop;
    QTcpSocket socket;
    QTimer timer;
    timer.setSingleShot(true);

    // A remote close raises errorOccurred and then disconnected; the second call returns here.
    auto finish = [&](Status status, const QString& error = {}) {
        if (finished) return;
        finished = true;
        reply.status = status;
        reply.error = error;
        loop.quit();
    };
    auto readSome = [&] {
        const qsizetype room = WhoisReplyCap - reply.text.size();
        reply.text += socket.read(room);
        if (reply.text.size() >= WhoisReplyCap) finish(Status::Capped);
    };

    QObject::connect(&socket, &QTcpSocket::connected, &loop,
                     [&] { socket.write(query + "\r\n"); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, readSome);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        readSome();
        finish(Status::Complete);
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) {
            readSome();
            finish(Status::Complete);
        } else {
            finish(Status::Failed, socket.errorString());
        }
    });
    QObject::connect(&timer, &QTimer::timeout, &loop,
                     [&] { finish(Status::Failed, QStringLiteral("no answer in time")); });

    if (!interrupt.arm(&loop)) {
        reply.status = Status::Interrupted;
        return reply;
    }
    if (!deadline.isForever()) timer.start(std::max<qint64>(0, deadline.remainingTime()));
    socket.connectToHost(endpoint.host, endpoint.port);
    // A synchronous connect failure has already called quit(), which a later exec() ignores, and
    // finish() would then never quit again.
    if (!finished) loop.exec();
    interrupt.disarm();

    if (!finished) reply.status = Status::Interrupted;  // the loop was quit from outside
    // abort() can emit disconnected, whose handler would turn Interrupted into Complete.
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();
    return reply;
}

}  // namespace torvane
