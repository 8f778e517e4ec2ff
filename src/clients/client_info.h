#pragma once
// The peer clients the core tells us about (download sources and friends).

#include "foundation/arrival_table.h"
#include "foundation/wire/wire_codec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace torvane {

struct client_info {
    qint32 num = 0;
    qint32 network = 0;
    qint32 client_type = 0;  // 1 = friend
    char state = '0';        // one decimal digit character; '\0' when never given

    // A login brings a hundred thousand clients: their texts share one array, and the few
    // clients whose files were browsed keep those results apart.
    QByteArrayView location_name() const { return texts(0, m_tagsAt); }  // empty for a direct location
    // The tag list as the core sent it: nothing on screen shows a client's tags.
    QByteArrayView tag_bytes() const { return texts(m_tagsAt, m_nameAt); }
    QByteArrayView name() const { return texts(m_nameAt, m_texts.size()); }
    void setTexts(QByteArrayView locationName, QByteArrayView tagBytes, QByteArrayView name);
    void setLocationName(QByteArrayView locationName) { setTexts(locationName, tag_bytes(), name()); }
    void setName(QByteArrayView name) { setTexts(location_name(), tag_bytes(), name); }
    QList<Tag> tags() const;
    void setTags(const QList<Tag>& tags);

    // Result numbers of the client's shared files, in the order they came, each once.
    const QList<qint32>& browsed() const;
    bool hasBrowsed(qint32 result) const { return m_browsed && m_browsed->known.contains(result); }
    bool anyBrowsed() const { return m_browsed && !m_browsed->order.isEmpty(); }
    void addBrowsed(qint32 result);

private:
    QByteArrayView texts(qsizetype from, qsizetype to) const {
        return QByteArrayView(m_texts.constData() + from, to - from);
    }
    struct Browsed {
        QList<qint32> order;
        QSet<qint32> known;
    };
    QByteArray m_texts;  // location name, tag list, name
    qint32 m_tagsAt = 0;
    qint32 m_nameAt = 0;
    std::unique_ptr<Browsed> m_browsed;
};

// "Not Connected" ... "Blacklisted" for the digits 0 to 8; empty for anything else.
QString ClientStateText(char state);

// ClientInfo body (opcode included) -> record; a body cut short throws DecodeError.
client_info DecodeClientInfo(QByteArrayView body);

// Every known client in order of arrival, numbers unique, with an index by number.
using ClientTable = ArrivalTable<client_info>;

}  // namespace torvane
