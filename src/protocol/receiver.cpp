#include "protocol/receiver.h"

#include "foundation/wire/wire_codec.h"
#include "protocol/protocol_log.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace torvane {

namespace {
qint32 lengthField(const char* front) { return qFromLittleEndian<qint32>(front); }
}  // namespace

void Receiver::reset() {
    m_buffer.clear();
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

void Receiver::append(QByteArrayView bytes) {
    std::memcpy(appendSpace(bytes.size()), bytes.data(), size_t(bytes.size()));
    appended(bytes.size());
}

char* Receiver::appendSpace(qsizetype n) {
    dropCut();
    const qsizetype n0 = std::max<qsizetype>(n, 0);
    m_filled = m_buffer.size();
    // A packet larger than the buffer gets its whole room at once (other reads let it grow
    // by doubling): grown read by read, a 60 MB console answer would be copied at every
    // doubling, the largest copy in one slice.
    if (const qsizetype packet = frontPacketSize(); packet > 0 && m_head + packet > m_buffer.capacity())
        m_buffer.reserve(std::max(m_head + packet, m_filled + n0));
    m_buffer.resize(m_filled + n0);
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

Receiver::Step Receiver::next(const Dispatcher& dispatcher) {
    if (buffered() < 6) return Step::NeedMore;

    // The phase resets once it rounds to 4: ties go to the even integer (the default
    // rounding mode), so from 3.5 on, which the 351st pass reaches.
    m_activityPhase += 0.01f;
    if (m_activityPhase >= 3.5f) m_activityPhase = 0;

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
        // event loop of its own, where more bytes arrive and move it: this second handle
        // keeps the bytes it reads where they are until it returns.
        const QByteArray reading = m_buffer;
        dispatcher.dispatch(body);
    }
    // A huge packet's memory goes back as soon as it is cut, not with the next read, which
    // may be long in coming.
    if (m_head == m_buffer.size() && m_buffer.capacity() > KeptCapacity) {
        m_buffer = QByteArray();
        m_head = 0;
    }
    return Step::Dispatched;
}

}  // namespace torvane
