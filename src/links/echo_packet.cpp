/*
 * Builds ICMP echo requests and recognises echo replies, with the 16-bit fields in network byte
 * order whatever the host's own. IcmpEchoRequest lays out an 8-byte header, adds the payload and
 * then lets InternetChecksum cover both.
 */
#include "links/echo_packet.h"

namespace torvane {

namespace {
constexpr quint8 EchoReply = 0;
constexpr quint8 EchoRequest = 8;

void PutBigEndian16(QByteArray& bytes, qsizetype at, quint16 value) {
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value & 0xff);
}
quint16 BigEndian16(QByteArrayView bytes, qsizetype at) { return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1])); }
}  // namespace

quint16 InternetChecksum(QByteArrayView data) {
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 1 < data.size(); i += 2) sum += BigEndian16(data, i);
    // A last odd byte counts as the high half of a word padded with zero.
    if (i < data.size()) sum += quint32(quint8(data[i])) << 8;
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QByteArray IcmpEchoRequest(quint16 identifier, quint16 sequence, QByteArrayView payload) {
    QByteArray message(8, '\0');
    message[0] = char(EchoRequest);
    PutBigEndian16(message, 4, identifier);
    PutBigEndian16(message, 6, sequence);
    message += payload.toByteArray();
    // The checksum field must still be zero here; identifier 0, sequence 1 and no payload sum to
    // 0x0801 and give 0xf7fe.
    PutBigEndian16(message, 2, InternetChecksum(message));
    return message;
}

std::optional<quint16> IcmpEchoReplySequence(QByteArrayView message) {
    if (message.size() < 8 || quint8(message[0]) != EchoReply || message[1] != 0) return std::nullopt;
    return BigEndian16(message, 6);
}

}  // namespace torvane
