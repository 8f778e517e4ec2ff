/*
 * Decodes peer client records and packs their three texts into one array, with two offsets marking
 * where the tag list and the name begin. Changing one text rebuilds the whole array through
 * setTexts, so views taken earlier from the record no longer hold.
 */
#include "clients/client_info.h"

#include "foundation/text/number_text.h"

namespace torvane {

QString ClientStateText(char state) {
    static const char* const texts[] = {"Not Connected", "Connecting", "Init",         "Transfering", "Connected",
                                        "Queued",        "Unknown",    "Removed Host", "Blacklisted"};
    if (state < '0' || state > '8') return {};
    return QString::fromLatin1(texts[state - '0']);
}

void client_info::setTexts(QByteArrayView locationName, QByteArrayView tagBytes, QByteArrayView name) {
    // Made aside first: the views may point into the array being replaced.
    QByteArray texts;
    texts.reserve(locationName.size() + tagBytes.size() + name.size());
    texts.append(locationName).append(tagBytes).append(name);
    // With a location of 3 bytes and a tag list of 2, the tags start at 3 and the name at 5 and
    // runs to the end.
    m_tagsAt = qint32(locationName.size());
    m_nameAt = qint32(locationName.size() + tagBytes.size());
    m_texts = std::move(texts);
}

QList<Tag> client_info::tags() const {
    WireReader r(tag_bytes());
    return r.tagList();
}

void client_info::setTags(const QList<Tag>& tags) {
    WireWriter w;
    // The count goes in front of the tags because tags() reads the same bytes back as a wire tag
    // list.
    w.int16(quint16(tags.size()));
    for (const Tag& t : tags) w.tag(t);
    setTexts(location_name(), w.take(), name());
}

const QList<qint32>& client_info::browsed() const {
    static const QList<qint32> none;
    return m_browsed ? m_browsed->order : none;
}

void client_info::addBrowsed(qint32 result) {
    if (!m_browsed) m_browsed = std::make_unique<Browsed>();
    // The set answers the duplicate check without a walk; the list keeps the order of arrival.
    if (m_browsed->known.contains(result)) return;
    m_browsed->known.insert(result);
    m_browsed->order.append(result);
}

client_info DecodeClientInfo(QByteArrayView body) {
    WireReader r(body, 2);
    client_info c;
    c.num = r.int32();
    c.network = r.int32();
    QByteArrayView location;
    // Zero means a direct address, which is skipped and leaves the location empty; other values
    // bring a name and a hash.
    if (r.int8() == 0) {
        r.skip(4 + 2);  // address and port
    } else {
        location = r.stringView();
        r.skip(16);  // the peer's hash
    }
    c.state = LeadingDigit(r.int8());
    c.client_type = r.int8();
    const QByteArrayView tags = r.tagListBytes();
    c.setTexts(location, tags, r.stringView());
    r.requireComplete();
    return c;
}

}  // namespace torvane
