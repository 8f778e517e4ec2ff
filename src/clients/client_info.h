#pragma once
// The peer clients the core tells us about (download sources and friends).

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
    QList<Tag> tags;
    QByteArray name;
    QList<qint32> browsed;  // result numbers of the client's shared files
    QSet<qint32> browsed_set;
};

// "Not Connected" ... "Blacklisted" for the digits 0 to 8; empty for anything else.
QString ClientStateText(char state);

// ClientInfo body (opcode included) -> record.
client_info DecodeClientInfo(QByteArrayView body);

// Every known client in order of arrival, numbers unique, with an index by number.
class ClientTable {
public:
    int count() const { return int(m_clients.size()); }
    client_info& at(int i) { return *m_clients[i]; }
    const client_info& at(int i) const { return *m_clients[i]; }
    client_info* find(qint32 num);
    const client_info* find(qint32 num) const;
    client_info& append(client_info client);
    void remove(qint32 num);
    void clear();

private:
    std::vector<std::unique_ptr<client_info>> m_clients;
    QHash<qint32, int> m_position;
};

}  // namespace torvane
