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
    QByteArray location_name;  // empty for a direct (address and port) location
    char state = '0';          // one decimal digit character; '\0' when never given
    qint32 client_type = 0;    // 1 = friend
    // The tag list as the core sent it: nothing on screen shows a client's tags, so a
    // login's hundred thousand clients keep one array each instead of two per tag.
    QByteArray tag_bytes;
    QByteArray name;
    QList<qint32> browsed;  // result numbers of the client's shared files
    QSet<qint32> browsed_set;

    QList<Tag> tags() const;
    void setTags(const QList<Tag>& tags);
};

// "Not Connected" ... "Blacklisted" for the digits 0 to 8; empty for anything else.
QString ClientStateText(char state);

// ClientInfo body (opcode included) -> record; a body cut short throws DecodeError.
client_info DecodeClientInfo(QByteArrayView body);

// Every known client in order of arrival, numbers unique, with an index by number.
using ClientTable = ArrivalTable<client_info>;

}  // namespace torvane
