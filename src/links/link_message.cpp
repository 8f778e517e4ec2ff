/*
 * Joins a kind and a link into one message and splits it again; a message of exactly 4 bytes
 * decodes to an empty link.
 */
#include "links/link_message.h"

#include "foundation/wire/wire_codec.h"

namespace torvane {

QByteArray EncodeLinkMessage(qint32 kind, QByteArrayView link) { return EncodeInt(4, kind) + link.toByteArray(); }

std::optional<LinkMessage> DecodeLinkMessage(QByteArrayView message) {
    if (message.size() < 4 || message.size() > MaxLinkMessageBytes) return std::nullopt;
    return LinkMessage{qint32(DecodeInt(message.first(4))), message.sliced(4).toByteArray()};
}

}  // namespace torvane
