#pragma once
// Primitive encodings of the core's GUI protocol: little-endian integers, counted
// strings (with the long form for 65535 bytes and more), lists, IPv4 addresses,
// MD4 hashes and typed tags.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace torvane {

// The n low-order bytes of value's two's complement form, least significant first.
QByteArray EncodeInt(int width, qint64 value);
// Up to 8 bytes, least significant first; missing high bytes are zero, extra bytes ignored.
qint64 DecodeInt(QByteArrayView bytes);

// Raised by a decoder that cannot make sense of a body; the receive loop drops the packet.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A typed value as the core sends it in tag lists, kept as text.
struct Tag {
    QByteArray name;
    quint8 type = 0;
    QByteArray value;  // decimal, dotted address, text, or "a:b" for a pair
};

// Reads fields in order. Fields that run past the end of the body come out as 0 or
// empty; overrun() tells whether that happened, and stays set. A list whose count says
// more elements than the body holds counts as an overrun too.
class WireReader {
public:
    explicit WireReader(QByteArrayView body, qsizetype offset = 0) : m_body(body), m_pos(offset) {}
    // The reader keeps a view: a temporary would be gone before the first field is read.
    WireReader(QByteArray&&, qsizetype = 0) = delete;

    quint8 int8() { return fixed<quint8>(); }
    quint16 int16() { return fixed<quint16>(); }
    qint32 int32() { return qint32(fixed<quint32>()); }
    quint32 uint32() { return fixed<quint32>(); }
    qint64 int64() { return qint64(fixed<quint64>()); }
    QByteArray string();            // also reads the long form: ff ff, int32 count, bytes
    // The same string's bytes where they stand in the body, nothing copied.
    QByteArrayView stringView();
    QList<QByteArray> stringList();
    // The bytes of a string list (its count included) as they stand, read as stringList()
    // reads it but nothing copied out.
    QByteArrayView stringListBytes() {
        return stringListBytes([](QByteArrayView) {});
    }
    // The same, handing each text to `each` on the way: one pass over the list.
    template <typename Each>
    QByteArrayView stringListBytes(Each&& each) {
        const qsizetype start = std::min(m_pos, m_body.size());
        const int n = int16();
        for (int i = 0; i < n && elementFits(); ++i) each(stringView());
        return m_body.sliced(start, std::min(m_pos, m_body.size()) - start);
    }
    QByteArray ipv4Text();          // "a.b.c.d", first byte leftmost
    // The same text into `text` (room for 15 characters); returns its length.
    int ipv4Text(char* text);
    QByteArray md4();               // 16 raw bytes (zero-filled when short)
    QByteArray md4Hex();            // the same as 32 upper-case hexadecimal digits
    QByteArray bytes(qsizetype n);  // raw bytes, short at the end of the body
    Tag tag();
    QList<Tag> tagList();
    // The bytes of a tag list (its count included) as they stand, each tag checked as
    // tagList() reads it but nothing decoded: for records that only keep tags to hand on.
    QByteArrayView tagListBytes();
    void skip(qsizetype n);
    void skipString();  // read as string() reads it, nothing copied out

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_pos >= m_body.size() ? 0 : m_body.size() - m_pos; }
    bool atEnd() const { return remaining() == 0; }
    bool overrun() const { return m_overrun; }
    // Throws DecodeError when a field read so far ran past the end. Decoders call it
    // before they touch a table, so a record cut short changes nothing.
    void requireComplete() const;

private:
    // An integer of sizeof(T) bytes; read in place where the body holds it whole (every
    // field of every record comes this way), else as much of it as there is.
    template <typename T>
    T fixed() {
        if (m_pos <= m_body.size() - qsizetype(sizeof(T))) {
            const T v = qFromLittleEndian<T>(m_body.data() + m_pos);
            m_pos += qsizetype(sizeof(T));
            return v;
        }
        return T(DecodeInt(take(qsizetype(sizeof(T)))));
    }
    QByteArrayView take(qsizetype n);
    void markOverrun();
    bool elementFits();
    QByteArrayView m_body;
    qsizetype m_pos;
    bool m_overrun = false;
    qsizetype m_overrunAt = 0;  // where the first field that did not fit began
};

// Builds a payload field by field.
class WireWriter {
public:
    WireWriter& int8(quint8 v);
    WireWriter& int16(quint16 v);
    WireWriter& int32(qint32 v);
    WireWriter& int64(qint64 v);
    WireWriter& string(QByteArrayView text);  // long form for 65535 bytes and more
    WireWriter& stringList(const QList<QByteArray>& texts);
    WireWriter& ipv4(QByteArrayView dotted);
    WireWriter& md4(QByteArrayView hash);  // 16 raw bytes, zero-filled or cut to size
    WireWriter& tag(const Tag& tag);       // the value's text in the form its type asks for
    WireWriter& raw(QByteArrayView bytes);
    const QByteArray& bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// One whole frame: int32 length (payload + 2), int16 opcode, payload.
QByteArray FramePacket(quint16 opcode, QByteArrayView payload);

}  // namespace torvane
