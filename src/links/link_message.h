#pragma once
// One forwarded link on the loopback port: the link kind as a little-endian signed
// 32-bit number, then the link's bytes to the end of the message (no length, no
// terminator). One message per connection.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace torvane {

// The port the running instance listens on for links.
constexpr quint16 LinkPort = 8192;
// Larger messages are refused: no real link comes near it.
constexpr qsizetype MaxLinkMessageBytes = 64 * 1024;

struct LinkMessage {
    qint32 kind = 0;
    QByteArray link;
};

QByteArray EncodeLinkMessage(qint32 kind, QByteArrayView link);
// std::nullopt for fewer than 4 bytes or more than MaxLinkMessageBytes.
std::optional<LinkMessage> DecodeLinkMessage(QByteArrayView message);

}  // namespace torvane
