#include "clients/client_info.h"

namespace torvane {

QString ClientStateText(char state) {
    static const char* const texts[] = {"Not Connected", "Connecting", "Init",         "Transfering", "Connected",
                                        "Queued",        "Unknown",    "Removed Host", "Blacklisted"};
    if (state < '0' || state > '8') return {};
    return QString::fromLatin1(texts[state - '0']);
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
    c.state = QByteArray::number(r.int8()).at(0);
    c.client_type = r.int8();
    c.tags = r.tagList();
    c.name = r.string();
    return c;
}

client_info* ClientTable::find(qint32 num) {
    auto it = m_position.constFind(num);
    return it == m_position.constEnd() ? nullptr : m_clients[*it].get();
}

const client_info* ClientTable::find(qint32 num) const {
    auto it = m_position.constFind(num);
    return it == m_position.constEnd() ? nullptr : m_clients[*it].get();
}

client_info& ClientTable::append(client_info client) {
    m_position.insert(client.num, int(m_clients.size()));
    m_clients.push_back(std::make_unique<client_info>(std::move(client)));
    return *m_clients.back();
}

void ClientTable::remove(qint32 num) {
    auto it = m_position.constFind(num);
    if (it == m_position.constEnd()) return;
    const int at = *it;
    m_position.remove(num);
    m_clients.erase(m_clients.begin() + at);
    for (int i = at; i < int(m_clients.size()); ++i) m_position[m_clients[i]->num] = i;
}

void ClientTable::clear() {
    m_clients.clear();
    m_position.clear();
}

}  // namespace torvane
