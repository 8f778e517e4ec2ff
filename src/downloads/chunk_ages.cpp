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
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    quint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    if (value > std::numeric_limits<quint32>::max()) return std::nullopt;
    return quint32(value);
}

}  // namespace

ChunkAges ChunkAges::fromWire(QByteArrayView listBytes) {
    ChunkAges ages;
    WireReader r(listBytes);
    const int count = r.int16();
    QByteArray numbers(qsizetype(count) * qsizetype(sizeof(quint32)), Qt::Uninitialized);
    char* out = numbers.data();
    for (int i = 0; i < count; ++i) {
        const QByteArrayView text = r.stringView();
        const std::optional<quint32> number = PlainNumber(text);
        if (!number || r.overrun()) {
            ages.m_bytes = listBytes.toByteArray();
            return ages;
        }
        std::memcpy(out + qsizetype(i) * qsizetype(sizeof(quint32)), &*number, sizeof(quint32));
    }
    if (r.overrun()) {
        ages.m_bytes = listBytes.toByteArray();
        return ages;
    }
    ages.m_bytes = std::move(numbers);
    ages.m_numbers = true;
    return ages;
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
