#include "clients/client_info.h"

#include "foundation/text/number_text.h"

namespace torvane {

QString ClientStateText(char state) {
    static const char* const texts[] = {"Not Connected", "Connecting", "Init",         "Transfering", "Connected",
                                        "Queued",        "Unknown",    "Removed Host", "Blacklisted"};
    if (state < '0' || state > '8') return {};
    return QString::fromLatin1(texts[state - '0']);
}

QList<Tag> client_info::tags() const {
    WireReader r(tag_bytes);
    return r.tagList();
}

void client_info::setTags(const QList<Tag>& tags) {
    WireWriter w;
    w.int16(quint16(tags.size()));
    for (const Tag& t : tags) w.tag(t);
    tag_bytes = w.take();
}

client_info DecodeClientInfo(QByteArrayView body) {
    WireReader r(body, 2);
    client_info c;
    c.num = r.int32();
    c.network = r.int32();
    if (r.int8() == 0) {
        r.skip(4 + 2);  // address and port
    } else {
        c.location_name = r.string();
        r.skip(16);  // the peer's hash
    }
    c.state = LeadingDigit(r.int8());
    c.client_type = r.int8();
    c.tag_bytes = r.tagListBytes().toByteArray();
    c.name = r.string();
    r.requireComplete();
    return c;
}

}  // namespace torvane
