#include "protocol/receiver.h"

#include "foundation/fresh_memory.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/protocol_log.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace torvane {

namespace {
qint32 lengthField(const char* front) { return qFromLittleEndian<qint32>(front); }
constexpr qsizetype PrefetchBytes = 2048;
}  // namespace

void Receiver::holdWhileDispatching() {
    if (m_dispatching == 0 || m_buffer.isNull()) return;
    if (m_held.isEmpty() || !m_held.constLast().isSharedWith(m_buffer)) m_held.append(m_buffer);
}

void Receiver::reset() {
    holdWhileDispatching();
    m_buffer.clear();
    m_lent.clear();
    m_head = 0;
    m_receivedBytes = 0;
    m_firstPacketPending = true;
}

void Receiver::dropCut() {
    // Before growing, so a long burst never keeps it all; removing keeps the memory for
    // the next reads, unless a huge packet made it far larger than they need.
    if (m_head > 0 && m_head >= m_buffer.size() / 2) {
        // Moved down by hand: QByteArray::remove at the front only moves the start on,
        // and the next growth then copies the buffer to fresh memory.
        const qsizetype rest = m_buffer.size() - m_head;
        std::memmove(m_buffer.data(), m_buffer.constData() + m_head, size_t(rest));
        m_buffer.resize(rest);
        m_head = 0;
        if (m_buffer.capacity() > KeptCapacity && m_buffer.size() < m_buffer.capacity() / 4) m_buffer.squeeze();
    }
}

void Receiver::leaveSharedBuffer(qsizetype room) {
    if (m_buffer.isNull() || m_buffer.isDetached()) return;
    // Runs cut from it (or a decoder's held bytes) keep the old buffer; writing to it now
    // would copy all of it, the bytes already cut too.
    QByteArray fresh = spareBuffer(room);
    fresh.append(m_buffer.constData() + m_head, buffered());
    if (m_buffer.capacity() <= LentCapacity) {
        if (m_lent.size() >= MaxLent) m_lent.removeFirst();
        m_lent.append(std::move(m_buffer));
    }
    m_buffer = std::move(fresh);
    m_head = 0;
}

QByteArray Receiver::spareBuffer(qsizetype room) {
    for (qsizetype i = 0; i < m_lent.size(); ++i) {
        if (!m_lent[i].isDetached() || m_lent[i].capacity() < room) continue;
        // The last run of it is gone, maybe on another thread: what that thread read of it
        // comes before the writes to it from now on.
        std::atomic_thread_fence(std::memory_order_acquire);
        QByteArray spare = m_lent.takeAt(i);
        spare.resize(0);  // keeps the memory
        return spare;
    }
    // A socket read's room is rounded up, so that the next ones, which take along a few
    // bytes more or less, fit in it too.
    constexpr qsizetype Step = 64 * 1024;
    QByteArray fresh;
    fresh.reserve(room < Step ? room : (room + Step - 1) / Step * Step);
    // A read's room, not a huge packet's: that one's pages come in as its reads fill them,
    // slice by slice, where mapping them all at once would hold up the event loop.
    if (fresh.capacity() <= LentCapacity) MapForWriting(fresh.data(), fresh.capacity());
    return fresh;
}

qsizetype Receiver::lentBytes() const {
    qsizetype bytes = 0;
    for (const QByteArray& b : m_lent) bytes += b.capacity();
    return bytes;
}

void Receiver::append(QByteArrayView bytes) {
    std::memcpy(appendSpace(bytes.size()), bytes.data(), size_t(bytes.size()));
    appended(bytes.size());
}

char* Receiver::appendSpace(qsizetype n) {
    holdWhileDispatching();
    const qsizetype n0 = std::max<qsizetype>(n, 0);
    // A packet larger than the buffer gets its whole room at once (other reads let it grow
    // by doubling). Grown read by read, it would be copied to a fresh block at every
    // doubling: for a 60 MB console answer, 60 MB of copies into new pages, the largest of
    // them in one slice.
    const qsizetype packet = frontPacketSize();
    leaveSharedBuffer(std::max(packet, buffered() + n0));
    dropCut();
    m_filled = m_buffer.size();
    if (packet > 0 && m_head + packet > m_buffer.capacity())
        m_buffer.reserve(std::max(m_head + packet, m_filled + n0));
    m_buffer.resize(m_filled + n0);
    // A huge packet's buffer is new memory beyond the first reads: while the packet is
    // being assembled, its pages are mapped a read's room at a time, just before the read
    // fills them (all at once would hold up the event loop, one fault per page costs far
    // more). Reads into the buffer after it go to pages it has filled.
    if (packet > LentCapacity) MapForWriting(m_buffer.data() + m_filled, n0);
    return m_buffer.data() + m_filled;
}

void Receiver::appended(qsizetype k) {
    k = std::clamp<qsizetype>(k, 0, m_buffer.size() - m_filled);
    m_buffer.resize(m_filled + k);
    // A 32-bit counter, as shown in the diagnostic line; it wraps on very long sessions.
    m_receivedBytes = qint32(quint32(m_receivedBytes) + quint32(k));
}

qsizetype Receiver::frontPacketSize() const {
    if (buffered() < 4) return 0;
    const qint32 length = lengthField(m_buffer.constData() + m_head);
    if (length < 2 || length > MaxPacketLength) return 0;
    return qsizetype(length) + 4;
}

int Receiver::spinnerIndex() const { return int(std::nearbyint(m_activityPhase)); }

void Receiver::advancePhase() {
    // The phase resets once it rounds to 4: ties go to the even integer (the default
    // rounding mode), so from 3.5 on, which the 351st pass reaches.
    m_activityPhase += 0.01f;
    if (m_activityPhase >= 3.5f) m_activityPhase = 0;
}

Receiver::Step Receiver::next(const Dispatcher& dispatcher) {
    if (buffered() < 6) return Step::NeedMore;
    advancePhase();

    const char* front = m_buffer.constData() + m_head;
    const qint32 length = lengthField(front);
    m_lastLength = length;

    if (m_firstPacketPending) {
        const auto op = quint16(DecodeInt(QByteArrayView(front + 4, 2)));
        if (op != 0 || length < MinFirstPacketLength || length > MaxFirstPacketLength)
            return Step::BadFirstPacket;
        m_firstPacketPending = false;
    }
    if (length < 2 || length > MaxPacketLength) return Step::BrokenLength;
    if (buffered() < qsizetype(length) + 4) return Step::NeedMore;

    const QByteArrayView body(front + 4, length);
    m_head += 4 + length;
    qCDebug(lcProtocol) << "received opcode" << quint16(DecodeInt(body.first(2))) << "length" << length;
    {
        // A decoder may close the connection, which empties the buffer, or wait in an
        // event loop of its own, where more bytes arrive: the body it reads is held
        // until it returns (see holdWhileDispatching).
        struct Dispatching {
            Receiver& r;
            explicit Dispatching(Receiver& receiver) : r(receiver) { ++r.m_dispatching; }
            ~Dispatching() {
                if (--r.m_dispatching == 0) r.m_held.clear();
            }
        } dispatching(*this);
        dispatcher.dispatch(body);
    }
    // A huge packet's memory goes back as soon as it is cut, not with the next read, which
    // may be long in coming.
    if (m_dispatching == 0 && m_head == m_buffer.size() && m_buffer.capacity() > KeptCapacity) {
        m_buffer = QByteArray();
        m_head = 0;
    }
    return Step::Dispatched;
}

FrameRun Receiver::cutRun(qsizetype room) {
    if (m_firstPacketPending) return {};
    const char* const start = m_buffer.constData() + m_head;
    const qsizetype available = std::min(buffered(), room);
    qsizetype taken = 0;
    // Only the length fields are read here, a line or two apart, in bytes that came from
    // the kernel past this processor's nearest caches: every line is asked for a few
    // frames early instead of waited for when its field is read.
    qsizetype asked = 0;
    while (available - taken >= 6) {
        for (const qsizetype until = std::min(taken + PrefetchBytes, available); asked < until; asked += 64)
            __builtin_prefetch(start + asked);
        const qint32 length = lengthField(start + taken);
        if (length < 2 || length > MaxPacketLength || qsizetype(length) + 4 > available - taken) break;
        taken += qsizetype(length) + 4;
        advancePhase();  // a pass of the cutting loop, as next() counts one
    }
    if (taken == 0) return {};
    FrameRun run{m_buffer, QByteArrayView(start, taken)};
    m_head += taken;
    return run;
}

}  // namespace torvane
