#include "downloads/chunk_ages.h"

#include "foundation/wire/wire_codec.h"

#include <cstring>
#include <limits>
#include <optional>

namespace torvane {

namespace {

// The number a text writes, when QByteArray::number writes that very text for it: digits
// only, no leading zero, no more than 32 bits.
std::optional<quint32> PlainNumber(QByteArrayView text) {
    const qsizetype size = text.size();
    if (size == 0 || size > 10 || (size > 1 && text[0] == '0')) return std::nullopt;
    quint64 value = 0;
    for (const char c : text) {
        const unsigned digit = unsigned(c) - unsigned('0');
        if (digit > 9) return std::nullopt;
        value = value * 10 + digit;
    }
    if (value > std::numeric_limits<quint32>::max()) return std::nullopt;
    return quint32(value);
}

}  // namespace

ChunkAges ChunkAges::read(WireReader& r) {
    // The list is read once: the numbers are kept as they come, and the list's bytes are
    // taken instead when a text is not a plain number or the list is cut short.
    WireReader peek = r;
    const int count = peek.int16();
    QByteArray numbers(qsizetype(count) * qsizetype(sizeof(quint32)), Qt::Uninitialized);
    char* out = numbers.data();
    int taken = 0;
    bool plain = true;
    const bool overrunBefore = r.overrun();
    const QByteArrayView list = r.stringListBytes([&](QByteArrayView text) {
        if (!plain) return;
        const std::optional<quint32> number = PlainNumber(text);
        if (!number) {
            plain = false;
            return;
        }
        std::memcpy(out + qsizetype(taken) * qsizetype(sizeof(quint32)), &*number, sizeof(quint32));
        ++taken;
    });
    ChunkAges ages;
    if (plain && taken == count && r.overrun() == overrunBefore) {
        ages.m_bytes = std::move(numbers);
        ages.m_numbers = true;
    } else {
        ages.m_bytes = list.toByteArray();
    }
    return ages;
}

ChunkAges ChunkAges::fromWire(QByteArrayView listBytes) {
    WireReader r(listBytes);
    return read(r);
}

ChunkAges ChunkAges::fromTexts(const QList<QByteArray>& texts) {
    return fromWire(WireWriter().stringList(texts).bytes());
}

QList<QByteArray> ChunkAges::texts() const {
    if (!m_numbers) return m_bytes.isNull() ? QList<QByteArray>() : WireReader(m_bytes).stringList();
    QList<QByteArray> out;
    const qsizetype count = m_bytes.size() / qsizetype(sizeof(quint32));
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        quint32 number;
        std::memcpy(&number, m_bytes.constData() + i * qsizetype(sizeof(quint32)), sizeof(quint32));
        out.append(QByteArray::number(number));
    }
    return out;
}

}  // namespace torvane
