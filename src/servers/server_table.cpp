#include "servers/server_table.h"

namespace torvane {

const ServerEntry* ServerTable::find(qint32 num) const {
    auto it = m_byNum.constFind(num);
    return it == m_byNum.constEnd() ? nullptr : &m_entries[size_t(*it)];
}

void ServerTable::append(qint32 num, qint64 position) {
    m_byNum.insert(num, count());
    m_entries.push_back({num, position});
}

void ServerTable::remove(qint32 num) {
    auto it = m_byNum.constFind(num);
    if (it == m_byNum.constEnd()) return;
    const int at = *it;
    m_byNum.erase(it);
    m_entries.erase(m_entries.begin() + at);
    for (int i = at; i < count(); ++i) m_byNum[m_entries[size_t(i)].num] = i;
}

void ServerTable::clear() {
    m_entries.clear();
    m_byNum.clear();
}

}  // namespace torvane
