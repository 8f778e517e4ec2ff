#pragma once
// One whois query, run on the look-up thread: connect to a registry, send the query
// line, read until the registry closes the connection. The call blocks its thread (it
// runs a local event loop there) until the reply is complete, the request's deadline
// passes, or another thread interrupts it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <mutex>

class QEventLoop;

namespace torvane {

struct WhoisEndpoint {
    QString host;
    quint16 port = 43;
};

// Lets another thread end the query running on the look-up thread. Once triggered it
// stays triggered: every later query returns at once.
class WhoisInterrupt {
public:
    void trigger();
    bool triggered() const;

    // Used by the query: arm before waiting (false when already triggered), disarm after.
    bool arm(QEventLoop* loop);
    void disarm();

private:
    mutable std::mutex mutex_;
    bool triggered_ = false;
    QEventLoop* waiting_ = nullptr;
};

struct WhoisReplyText {
    enum class Status {
        Complete,     // the registry closed the connection
        Capped,       // the reply reached WhoisReplyCap; the rest was not read
        Failed,       // no connection, an error, or the deadline passed
        Interrupted,  // stopped from another thread
    };
    Status status = Status::Failed;
    QByteArray text;
    QString error;  // why, when Failed
};

// Sends `query` followed by CR LF to the endpoint and collects the reply.
WhoisReplyText RunWhoisQuery(const WhoisEndpoint& endpoint, const QByteArray& query,
                             QDeadlineTimer deadline, WhoisInterrupt& interrupt);

}  // namespace torvane
