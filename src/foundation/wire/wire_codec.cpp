/*
 * Converts between protocol bytes and values in both directions. Reads advance one shared
 * position, and a read past the end yields a short or zero field and sets a lasting flag; a
 * decoder calls requireComplete() after its fields to turn that flag into a DecodeError. An
 * unknown tag type throws at once. The writer appends fields in call order to one buffer, and
 * FramePacket puts length and opcode in front of the finished payload.
 */
#include "foundation/wire/wire_codec.h"

#include <QList>

#include <string>

namespace torvane {

QByteArray EncodeInt(int width, qint64 value) {
    QByteArray out;
    out.reserve(width);
    const auto u = static_cast<quint64>(value);
    for (int i = 0; i < width && i < 8; ++i) out.append(static_cast<char>((u >> (8 * i)) & 0xff));
    return out;
}

qint64 DecodeInt(QByteArrayView bytes) {
    quint64 v = 0;
    const qsizetype n = std::min<qsizetype>(bytes.size(), 8);
    // Going through quint8 stops a byte of 0x80 or more from sign-extending over the higher ones;
    // 34 12 reads as 0x1234.
    for (qsizetype i = 0; i < n; ++i) v |= quint64(quint8(bytes[i])) << (8 * i);
    return static_cast<qint64>(v);
}

void WireReader::markOverrun() {
    // Only the first overrun is recorded, and it must be noted before take() moves m_pos to the
    // end, so that the error names where the shortfall began.
    if (!m_overrun) m_overrunAt = std::min(m_pos, m_body.size());
    m_overrun = true;
}

void WireReader::requireComplete() const {
    if (m_overrun)
        throw DecodeError("cut short: the field at byte " + std::to_string(m_overrunAt) + " runs past the end");
}

// The list loops test this before each element, so a count of 500 on an exhausted body stops at
// once instead of adding 500 empty entries.
bool WireReader::elementFits() {
    // Every list element takes at least one byte: a count the body cannot hold was cut short.
    if (!atEnd()) return true;
    markOverrun();
    return false;
}

QByteArrayView WireReader::take(qsizetype n) {
    if (n < 0) n = 0;
    const qsizetype have = remaining();
    if (n > have) {
        markOverrun();
        QByteArrayView part = m_body.sliced(std::min(m_pos, m_body.size()), have);
        m_pos = m_body.size();
        return part;
    }
    QByteArrayView part = m_body.sliced(m_pos, n);
    m_pos += n;
    return part;
}

QByteArray WireReader::string() { return stringView().toByteArray(); }

QByteArrayView WireReader::stringView() {
    qint64 count = int16();
    // The count is 64 bits wide so that a long-form length above 2^31 stays positive; take() then
    // cuts it to what is left.
    if (count == 0xffff) count = uint32();
    return take(count);
}

void WireReader::skipString() { stringView(); }

QList<QByteArray> WireReader::stringList() {
    const int n = int16();
    QList<QByteArray> out;
    for (int i = 0; i < n && elementFits(); ++i) out.append(string());
    return out;
}


QByteArray WireReader::ipv4Text() {
    char text[15];  // "255.255.255.255"
    return QByteArray(text, ipv4Text(text));
}

int WireReader::ipv4Text(char* text) {
    const QByteArrayView b = take(4);
    int at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i) text[at++] = '.';
        const int v = i < b.size() ? quint8(b[i]) : 0;
        if (v >= 100) text[at++] = char('0' + v / 100);
        // The remainder keeps inner zeros: 205 gives 2, then 20 % 10 = 0, then 5.
        if (v >= 10) text[at++] = char('0' + v / 10 % 10);
        text[at++] = char('0' + v % 10);
    }
    return at;
}

QByteArray WireReader::md4() {
    QByteArray out = take(16).toByteArray();
    out.resize(16, '\0');
    return out;
}

// Written straight from the packet: a login brings tens of thousands of hashes, and going
// through md4(), toHex() and toUpper() made three arrays of each.
QByteArray WireReader::md4Hex() {
    static constexpr char Digits[] = "0123456789ABCDEF";
    const QByteArrayView raw = take(16);
    // Prefilled with zeros so that a short read still leaves 32 digits, matching the zero bytes
    // md4() pads with.
    QByteArray out(32, '0');
    char* to = out.data();
    for (const char c : raw) {
        *to++ = Digits[quint8(c) >> 4];
        *to++ = Digits[quint8(c) & 15];
    }
    return out;
}

QByteArray WireReader::bytes(qsizetype n) { return take(n).toByteArray(); }

void WireReader::skip(qsizetype n) { take(n); }

Tag WireReader::tag() {
    Tag t;
    t.name = string();
    t.type = int8();
    // Types 0 and 1 both take four bytes but differ in sign: ff ff ff ff becomes "-1" for type 0
    // and "4294967295" for type 1.
    switch (t.type) {
    case 0: t.value = QByteArray::number(int32()); break;
    case 1: t.value = QByteArray::number(uint32()); break;
    case 2: t.value = string(); break;
    case 3: t.value = ipv4Text(); break;
    case 4: t.value = QByteArray::number(int16()); break;
    case 5: t.value = QByteArray::number(int8()); break;
    case 6: {
        // Two separate statements fix the order of the reads; operands within one expression could
        // be evaluated either way round.
        const qint32 a = int32();
        const qint32 b = int32();
        t.value = QByteArray::number(a) + ':' + QByteArray::number(b);
        break;
    }
    default:
        // An unknown type leaves the rest of the message unreadable.
        throw DecodeError("unknown tag type");
    }
    return t;
}

QList<Tag> WireReader::tagList() {
    const int n = int16();
    QList<Tag> out;
    for (int i = 0; i < n && elementFits(); ++i) out.append(tag());
    return out;
}

QByteArrayView WireReader::tagListBytes() {
    const qsizetype start = std::min(m_pos, m_body.size());
    const int n = int16();
    for (int i = 0; i < n && elementFits(); ++i) {
        skipString();  // the name
        // These widths must stay in step with tag(), or the returned range would end in the middle
        // of a tag.
        switch (int8()) {
        case 0:
        case 1:
        case 3: skip(4); break;
        case 2: skipString(); break;
        case 4: skip(2); break;
        case 5: skip(1); break;
        case 6: skip(8); break;
        default: throw DecodeError("unknown tag type");
        }
    }
    return m_body.sliced(start, std::min(m_pos, m_body.size()) - start);
}

WireWriter& WireWriter::int8(quint8 v) { m_bytes.append(EncodeInt(1, v)); return *this; }
WireWriter& WireWriter::int16(quint16 v) { m_bytes.append(EncodeInt(2, v)); return *this; }
WireWriter& WireWriter::int32(qint32 v) { m_bytes.append(EncodeInt(4, v)); return *this; }
WireWriter& WireWriter::int64(qint64 v) { m_bytes.append(EncodeInt(8, v)); return *this; }

WireWriter& WireWriter::string(QByteArrayView text) {
    // A length of exactly 65535 needs the long form too, because ff ff in the short field is the
    // marker that stringView() looks for.
    if (text.size() >= 0xffff) {
        int16(0xffff);
        int32(qint32(text.size()));
    } else {
        int16(quint16(text.size()));
    }
    m_bytes.append(text.data(), text.size());
    return *this;
}

WireWriter& WireWriter::stringList(const QList<QByteArray>& texts) {
    int16(quint16(texts.size()));
    for (const auto& t : texts) string(t);
    return *this;
}

WireWriter& WireWriter::ipv4(QByteArrayView dotted) {
    const QList<QByteArray> parts = dotted.toByteArray().split('.');
    // Missing or non-numeric parts are written as 0, so four bytes go out whatever the text holds.
    for (int i = 0; i < 4; ++i) int8(i < parts.size() ? quint8(parts[i].toUInt()) : 0);
    return *this;
}

WireWriter& WireWriter::md4(QByteArrayView hash) {
    QByteArray bytes = hash.first(std::min<qsizetype>(hash.size(), 16)).toByteArray();
    bytes.resize(16, '\0');
    return raw(bytes);
}

WireWriter& WireWriter::tag(const Tag& t) {
    string(t.name);
    int8(t.type);
    switch (t.type) {
    case 0: int32(t.value.toInt()); break;
    case 1: int32(qint32(t.value.toUInt())); break;
    case 2: string(t.value); break;
    case 3: ipv4(t.value); break;
    case 4: int16(t.value.toUShort()); break;
    case 5: int8(quint8(t.value.toUShort())); break;
    case 6: {
        const QList<QByteArray> pair = t.value.split(':');
        int32(pair.value(0).toInt());
        int32(pair.value(1).toInt());
        break;
    }
    default: break;
    }
    return *this;
}

WireWriter& WireWriter::raw(QByteArrayView bytes) { m_bytes.append(bytes.data(), bytes.size()); return *this; }

QByteArray FramePacket(quint16 opcode, QByteArrayView payload) {
    QByteArray frame;
    frame.reserve(6 + payload.size());
    // The length counts the opcode but not itself: a payload of 3 bytes gives 5, in a frame of 9.
    frame.append(EncodeInt(4, payload.size() + 2));
    frame.append(EncodeInt(2, opcode));
    frame.append(payload.data(), payload.size());
    return frame;
}

}  // namespace torvane
