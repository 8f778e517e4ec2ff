/*
 * Builds the bytes that decoder tests and the simulated core feed to the program. FileInfoBody
 * starts out with a complete set of defaults, so a test overrides just the fields it is about and
 * calls payload(). No payload here carries its opcode: withOpcode puts it in front for a direct
 * call to a decoder, while LinkedProgram hands opcode and payload to the core separately.
 */
#pragma once
// Message bodies of the core's file and client messages, built field by field.

#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"

#include <QByteArray>
#include <QList>

namespace torvane::test {

struct FileInfoBody {
    qint32 num = 1;
    qint32 network = 1;
    QList<QByteArray> names = {"file.avi"};
    QByteArray md4 = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    quint32 size = 1000;
    quint32 downloaded = 0;
    quint8 state = 0;
    QByteArray chunks = "0000";
    QByteArray availability = QByteArray(4, '\0');
    QByteArray rate = "0";
    QList<QByteArray> chunkAges = {"1", "2"};
    QByteArray age = "100";
    QByteArray format = QByteArray(1, '\0');  // kind 0: nothing follows
    QByteArray name = "file.avi";

    QByteArray payload() const {
        WireWriter w;
        // Both list counts are taken from the lists themselves, so a test can change names or
        // chunkAges without upsetting the fields behind them.
        w.int32(num).int32(network).int16(quint16(names.size()));
        for (const auto& n : names) w.string(n);
        // The casts keep the bit pattern: a size of 4,000,000,000 goes out as -294,967,296 and
        // reads back whole as unsigned. FileInfoFieldsInWireOrder expects the fixed 7 and 8 in
        // core_count1 and core_count2.
        w.raw(md4).int32(qint32(size)).int32(qint32(downloaded)).int32(7).int32(8).int8(state);
        w.string(chunks).string(availability).string(rate).int16(quint16(chunkAges.size()));
        for (const auto& a : chunkAges) w.string(a);
        // format is already encoded, kind byte first, so it goes out raw and not as a string.
        w.string(age).raw(format).string(name);
        return w.take();
    }
};

inline QByteArray withOpcode(quint16 op, const QByteArray& payload) {
    return WireWriter().int16(op).raw(payload).take();
}

inline QByteArray fileDownloadedPayload(qint32 num, quint32 downloaded, const QByteArray& rate) {
    return WireWriter().int32(num).int32(qint32(downloaded)).string(rate).take();
}

inline QByteArray clientInfoPayload(qint32 num, quint8 state, const QByteArray& name, quint8 type = 0,
                                    bool indirect = false) {
    WireWriter w;
    w.int32(num).int32(1);
    // The leading byte selects the layout: 1 is followed by a string and 16 raw bytes, 0 by an
    // IPv4 address and a 16-bit number.
    if (indirect) w.int8(1).string("peer-location").raw(QByteArray(16, '\x11'));
    else w.int8(0).ipv4("10.0.0.1").int16(4662);
    w.int8(state).int8(type);
    // Tags of several types: a reader that skips them by the wrong width misreads the name.
    w.int16(3);
    // Each tag is a name, a type byte and a value whose width depends on that type; the count
    // written above must match the tags here.
    w.string("port").int8(0).int32(4662);
    w.string("ip").int8(3).ipv4("1.2.3.4");
    w.string("client").int8(2).string("eMule");
    w.string(name);
    return w.take();
}

inline QByteArray clientStatePayload(qint32 num, quint8 state) { return WireWriter().int32(num).int8(state).take(); }
inline QByteArray fileAddSourcePayload(qint32 file, qint32 client) { return WireWriter().int32(file).int32(client).take(); }

}  // namespace torvane::test
