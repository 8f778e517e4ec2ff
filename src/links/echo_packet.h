#pragma once
// ICMP echo request and reply as seen through an unprivileged datagram ICMP socket: the
// ICMP message alone, without the IP header. The kernel sets the identifier itself.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace torvane {

// The 16-bit ones' complement of the ones' complement sum of the data, as ICMP uses.
quint16 InternetChecksum(QByteArrayView data);

QByteArray IcmpEchoRequest(quint16 identifier, quint16 sequence, QByteArrayView payload);

// The sequence number of an echo reply; std::nullopt for any other message.
std::optional<quint16> IcmpEchoReplySequence(QByteArrayView message);

}  // namespace torvane
