#pragma once
// The country look-up thread: finds the country of each queued server address by
// asking the whois servers of the regional registries (RIPE NCC first, then APNIC,
// then ARIN), one request at a time, apart from the main thread. Results come back on
// the main thread as signals of this object.

#include "servers/whois_query.h"
#include "servers/whois_reply.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

class QThread;

namespace torvane {

// Where the registries are and how long one request may take.
struct WhoisConfig {
    WhoisEndpoint ripeNcc{QStringLiteral("whois.ripe.net"), 43};
    WhoisEndpoint apnic{QStringLiteral("whois.apnic.net"), 43};
    WhoisEndpoint arin{QStringLiteral("whois.arin.net"), 43};
    // ARIN again, under its fully qualified spelling.
    WhoisEndpoint arinSecondSpelling{QStringLiteral("whois.arin.net."), 43};
    // The whole chain of one request, every registry included.
    std::chrono::milliseconds requestDeadline{15000};
    // After two requests in a row failed (a registry could not be reached or did not
    // answer in time), the next one waits this long, and so on until one is answered:
    // offline, or with the registries' names unknown, every request fails at once, and
    // going straight on would spend a processor on failing tens of thousands of look-ups.
    // The requests stay queued, in order.
    std::chrono::milliseconds failurePause{5000};

    const WhoisEndpoint& endpoint(WhoisRegistry registry) const;
};

// One queued request: the server's number and its address as the core sent it.
struct tlookupitem {
    qint32 id = 0;
    QByteArray address;
};

class Tthreadgetcountry : public QObject {
    Q_OBJECT
public:
    // Starts the thread at once; it waits for requests.
    explicit Tthreadgetcountry(WhoisConfig config = {}, QObject* parent = nullptr);
    ~Tthreadgetcountry() override;  // stops as Stop() does

    // Appends a request; never waits for a query. Main thread.
    void QueueLookup(qint32 id, const QByteArray& address);

    // Asks the thread to stop, ends a query in progress and waits until the thread has
    // ended. Requests still queued are discarded and results not yet delivered are
    // dropped: after Stop() no signal of this object fires. Main thread.
    void Stop();

    // The reply texts of one request, asked from `registry` onwards, on the calling
    // thread. Public so the chain can be driven without the thread.
    struct Lookup {
        bool answered = false;  // false: a registry failed or the look-up was stopped
        QString result;         // when answered
        QString error;          // when not answered
    };
    static Lookup LookupCountry(const WhoisConfig& config, const QByteArray& query,
                                WhoisInterrupt& interrupt);

signals:
    // The country text for server `id`: a country code, "NONE", "DTAG", "AOL", or empty
    // when the registry named an empty country.
    void countryFound(qint32 id, const QString& country);
    // A registry of the chain could not be reached or did not answer in time; the
    // server keeps its pending state. The thread goes on with the next request (after
    // the configured pause when the one before failed too).
    void lookupFailed(qint32 id, const QString& reason);

private:
    void run();
    void deliver(qint32 id, const Lookup& lookup);

    const WhoisConfig config_;
    WhoisInterrupt interrupt_;
    std::mutex mutex_;  // guards queue_ and stopping_
    std::condition_variable wake_;
    std::deque<tlookupitem> queue_;
    bool stopping_ = false;
    bool stopped_ = false;  // main thread only: results arriving later are dropped
    QThread* thread_ = nullptr;
};

}  // namespace torvane
