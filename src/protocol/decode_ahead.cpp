#include "protocol/decode_ahead.h"

#include "foundation/arena_growth.h"
#include "foundation/batch_thread.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/protocol_log.h"

#include <QtEndian>

#include <algorithm>

namespace torvane {

namespace {
// The frames were cut whole and checked by the receiver: each is a sane length field and
// that many bytes.
QByteArrayView BodyAt(const FrameRun& run, qsizetype offset) {
    const qint32 length = qFromLittleEndian<qint32>(run.data() + offset);
    return QByteArrayView(run.data() + offset + 4, length);
}
}  // namespace

DecodeAhead::DecodeAhead(const Dispatcher& dispatcher) : m_dispatcher(dispatcher) {
    m_reader = std::thread([this] { readLoop(); });
}

DecodeAhead::~DecodeAhead() { stop(); }

void DecodeAhead::stop() {
    {
        std::lock_guard guard(m_lock);
        if (m_stopping) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_reader.joinable()) m_reader.join();
}

void DecodeAhead::readRun(Run& run) const {
    // A list taken from an applied run still holds that run's records: they are freed here,
    // by the thread that reads, which made most of them (see retireCurrent).
    run.reads.clear();
    for (qsizetype at = 0; at < run.frames.size();) {
        const QByteArrayView body = BodyAt(run.frames, at);
        run.reads.push_back(Frame{at, m_dispatcher.readAhead(body)});
        at += 4 + body.size();
    }
}

void DecodeAhead::takeSpareFrames(Run& run) {
    if (m_spareFrames.empty()) return;
    run.reads = std::move(m_spareFrames.back());
    m_spareFrames.pop_back();
}

void DecodeAhead::retireCurrent() {
    // The list goes with its records: freeing them here cost the applying thread about 5 ms
    // of a big core's login, and their memory then went back to the reading thread, which
    // made them, the long way round.
    std::vector<Frame> frames = std::move(m_current.reads);
    m_current = Run();
    std::lock_guard guard(m_lock);
    if (m_spareFrames.size() < MaxSpareFrames) m_spareFrames.push_back(std::move(frames));
}  // a list not kept is freed here, after the lock

void DecodeAhead::readLoop() {
    MarkAsBatchThread();
    // The records of a login are made here, most of them in new memory.
    MapArenaGrowthOfThisThread();
    std::unique_lock lock(m_lock);
    for (;;) {
        Run* run = nullptr;
        m_wake.wait(lock, [&] {
            // The oldest run nobody reads yet; the owner reads some itself (applyNext).
            const auto waiting = std::find_if(m_runs.begin(), m_runs.end(),
                                              [](const Run& r) { return r.state == Run::State::Waiting; });
            run = waiting == m_runs.end() ? nullptr : &*waiting;
            return m_stopping || run;
        });
        if (m_stopping) return;
        // The owner removes only runs already read, and clear() waits while one is being
        // read: this one stays where it is.
        run->state = Run::State::Reading;
        takeSpareFrames(*run);
        m_readerBusy = true;
        lock.unlock();
        readRun(*run);
        lock.lock();
        m_readerBusy = false;
        run->state = Run::State::Read;
        m_done.notify_all();
    }
}

void DecodeAhead::submit(FrameRun run) {
    if (run.isEmpty()) return;
    ++m_pending;
    {
        std::lock_guard guard(m_lock);
        m_runs.push_back(Run{std::move(run), {}, Run::State::Waiting});
        if (m_stopping) return;  // no reader any more: the run is read when it is taken
    }
    m_wake.notify_one();
}

bool DecodeAhead::applyNext() {
    if (!m_hasCurrent) {
        if (m_pending == 0) return false;
        std::unique_lock lock(m_lock);
        Run& front = m_runs.front();
        while (front.state != Run::State::Read) {
            // Rather than wait, this thread reads too: the front run when the reader has
            // not come to it (it is not running at the moment, or not at all), else the
            // next one nobody reads yet. Records that take longer to read than to apply
            // are then read by both threads.
            const auto waiting = std::find_if(m_runs.begin(), m_runs.end(),
                                              [](const Run& r) { return r.state == Run::State::Waiting; });
            if (waiting == m_runs.end()) {
                // Being read: a run is small, so it is ready in a fraction of a millisecond.
                m_done.wait(lock, [&] { return front.state == Run::State::Read; });
                break;
            }
            Run& run = *waiting;
            run.state = Run::State::Reading;
            takeSpareFrames(run);
            lock.unlock();
            readRun(run);
            lock.lock();
            run.state = Run::State::Read;
        }
        m_current = std::move(front);
        m_runs.pop_front();
        m_index = 0;
        m_hasCurrent = true;
    }

    const QByteArrayView body = BodyAt(m_current.frames, m_current.reads[m_index].offset);
    Dispatcher::ReadAhead& read = m_current.reads[m_index].read;
    ++m_index;
    fetchAhead();
    qCDebug(lcProtocol) << "received opcode" << quint16(DecodeInt(body.first(2))) << "length" << body.size();
    {
        // A decoder may end the connection, which clears the runs, or wait in an event
        // loop of its own: the run it reads stays until it returns.
        ++m_applying;
        m_dispatcher.dispatchRead(body, read);
        --m_applying;
    }
    if (m_clearedWhileApplying && m_applying == 0) {
        m_clearedWhileApplying = false;
        m_hasCurrent = false;
        retireCurrent();
        return true;
    }
    if (m_hasCurrent && m_index >= m_current.reads.size()) {
        m_hasCurrent = false;
        retireCurrent();
        --m_pending;
    }
    return true;
}

void DecodeAhead::fetchAhead() const {
    // The records were made on the reading thread, so each is in another processor's
    // cache, and fetching it was most of the cost of applying most of them. Asked for
    // early, it travels while the packets before it are applied: a record RecordsAhead
    // turns before its own, and what it holds PayloadsAhead turns before (the record itself
    // is here by then).
    // A packet without a record, its table entries likewise: its warm-up asks for them.
    const std::vector<Frame>& reads = m_current.reads;
    const std::size_t record = m_index + RecordsAhead, payload = m_index + PayloadsAhead;
    if (record < reads.size()) {
        if (reads[record].read) __builtin_prefetch(reads[record].read.get());
        else m_dispatcher.warmUp(BodyAt(m_current.frames, reads[record].offset));
    }
    if (payload < reads.size() && reads[payload].read) {
        // The first lines: a server record's texts are there as well.
        const char* bytes = static_cast<const char*>(reads[payload].read->payload());
        for (int line = 0; line < 4; ++line) __builtin_prefetch(bytes + 64 * line);
    }
    if (m_index < reads.size()) {
        const char* next = m_current.frames.data() + reads[m_index].offset;
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
    }
    // The frame whose warm-up comes a few turns later: its length field and first bytes.
    if (const std::size_t frame = m_index + FramesAhead; frame < reads.size())
        __builtin_prefetch(m_current.frames.data() + reads[frame].offset);
}

void DecodeAhead::clear() {
    std::unique_lock lock(m_lock);
    m_done.wait(lock, [this] { return !m_readerBusy; });
    m_runs.clear();
    lock.unlock();
    m_pending = 0;
    if (m_applying > 0) {
        // The run being applied stays until its packet returns; then it goes.
        m_clearedWhileApplying = true;
        return;
    }
    m_hasCurrent = false;
    m_current = Run();
}

}  // namespace torvane
