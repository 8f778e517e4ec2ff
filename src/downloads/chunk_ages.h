#pragma once
// A download's chunk ages as the core sent them: a text per chunk, which only plug-ins read.
// A big core's files carry hundreds each, mostly times in seconds: ten digits each, with
// their length field twelve bytes on the wire. Those are kept as 32-bit numbers, a third of
// the memory, which for thousands of downloads is tens of megabytes less to allocate during
// a login. Any other list is kept as the wire's bytes. Either way the texts read back are
// exactly those sent.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace torvane {

class WireReader;

class ChunkAges {
public:
    ChunkAges() = default;
    // Reads a string list of ages at `r`, as WireReader::stringListBytes reads it.
    static ChunkAges read(WireReader& r);
    // The bytes of such a list (its count first).
    static ChunkAges fromWire(QByteArrayView listBytes);
    static ChunkAges fromTexts(const QList<QByteArray>& texts);

    QList<QByteArray> texts() const;
    // Memory the ages take, whichever way they are kept.
    qsizetype heldBytes() const { return m_bytes.capacity(); }

    friend bool operator==(const ChunkAges& a, const ChunkAges& b) { return a.texts() == b.texts(); }

private:
    // Either the numbers, native 32-bit each, or the string list's bytes as sent.
    QByteArray m_bytes;
    bool m_numbers = false;
};

}  // namespace torvane
