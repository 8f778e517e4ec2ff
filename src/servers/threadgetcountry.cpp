/*
 * Looks up the countries of servers one at a time on a thread of its own. QueueLookup() puts an
 * address in a mutex-guarded queue, run() takes it out and follows the registries until one
 * settles the answer, and deliver() posts the result back to the object's thread, where the
 * signals fire. Stop() empties the queue, breaks off a running query and waits for the thread;
 * after it no signal comes.
 */
#include "servers/threadgetcountry.h"

#include <QThread>

namespace torvane {

const WhoisEndpoint& WhoisConfig::endpoint(WhoisRegistry registry) const {
    switch (registry) {
    case WhoisRegistry::RipeNcc: return ripeNcc;
    case WhoisRegistry::Apnic: return apnic;
    case WhoisRegistry::Arin: return arin;
    case WhoisRegistry::ArinSecondSpelling: return arinSecondSpelling;
    }
    return ripeNcc;
}

Tthreadgetcountry::Tthreadgetcountry(WhoisConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)) {
    thread_ = QThread::create([this] { run(); });
    thread_->setObjectName(QStringLiteral("whois"));
    thread_->start();
}

Tthreadgetcountry::~Tthreadgetcountry() {
    Stop();
}

void Tthreadgetcountry::QueueLookup(qint32 id, const QByteArray& address) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back({id, address});
    }
    wake_.notify_one();
}

void Tthreadgetcountry::Stop() {
    // Read by results already posted, while stopping_ is what the thread itself watches.
    stopped_ = true;
    if (!thread_) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the thread cannot miss it between testing the condition and
        // going to sleep.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_one();
    // The condition variable wakes only an idle or pausing thread; a running query needs this
    // trigger.
    interrupt_.trigger();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

Tthreadgetcountry::Lookup Tthreadgetcountry::LookupCountry(const WhoisConfig& config,
                                                           const QByteArray& query,
                                                           WhoisInterrupt& interrupt) {
    // One deadline covers the whole chain of registries, not each query.
    const QDeadlineTimer deadline(config.requestDeadline);
    WhoisRegistry registry = WhoisRegistry::RipeNcc;
    QByteArray question = query;
    WhoisRegistrySet asked;
    for (;;) {
        asked.insert(registry);
        const WhoisReplyText reply = RunWhoisQuery(config.endpoint(registry), question, deadline, interrupt);
        if (reply.status == WhoisReplyText::Status::Failed)
            return {false, {}, config.endpoint(registry).host + QStringLiteral(": ") + reply.error};
        if (reply.status == WhoisReplyText::Status::Interrupted)
            return {false, {}, QStringLiteral("stopped")};
        // A capped reply is read as far as it came.
        const WhoisOutcome outcome = ReadWhoisReply(SplitWhoisReply(reply.text), registry, question, asked);
        if (!outcome.askNext) return {true, outcome.result, {}};
        registry = outcome.next;
        question = outcome.nextQuery;
    }
}

void Tthreadgetcountry::run() {
    int failedInARow = 0;
    for (;;) {
        tlookupitem item;
        {
            std::unique_lock lock(mutex_);
            // The lock is held only to take an item out. The query runs without it, so
            // QueueLookup() doesn't wait for the network.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        const Lookup lookup = LookupCountry(config_, item.address, interrupt_);
        // A look-up broken off by Stop() comes back as unanswered; leaving here keeps it from
        // being delivered as a failure.
        if (interrupt_.triggered()) return;
        deliver(item.id, lookup);
        // Failure, answer, failure counts 1, 0, 1 and never pauses; two failures in a row reach 2,
        // and each further one pauses again.
        failedInARow = lookup.answered ? 0 : failedInARow + 1;
        // One failure may be that server's own; a second in a row, the network's.
        if (failedInARow >= 2) {
            std::unique_lock lock(mutex_);
            // Only stopping ends the pause early: a new look-up also notifies, but the condition
            // is still false and the wait goes on.
            if (wake_.wait_for(lock, config_.failurePause, [this] { return stopping_; })) return;
        }
    }
}

void Tthreadgetcountry::deliver(qint32 id, const Lookup& lookup) {
    // Posted to this object, which lives on the main thread: the signal fires there,
    // unless Stop() came first. Posted events die with the object.
    QMetaObject::invokeMethod(
        this,
        [this, id, lookup] {
            // A result may have been posted before Stop() and be handled after it.
            if (stopped_) return;
            if (lookup.answered)
                emit countryFound(id, lookup.result);
            else
                emit lookupFailed(id, lookup.error);
        },
        Qt::QueuedConnection);
}

}  // namespace torvane
