/*
 * Keeps the entries in a vector in the order they were appended, and a number index into it that
 * must change with every append and removal.
 */
#include "servers/server_table.h"

namespace torvane {

const ServerEntry* ServerTable::find(qint32 num) const {
    const int at = m_byNum.value(num);
    return at < 0 ? nullptr : &m_entries[size_t(at)];
}

void ServerTable::append(qint32 num, qint64 position) {
    m_byNum.insert(num, count());
    m_entries.push_back({num, position});
}

void ServerTable::remove(qint32 num) {
    const int at = m_byNum.value(num);
    if (at < 0) return;
    m_byNum.remove(num);
    m_entries.erase(m_entries.begin() + at);
    // Entries behind the gap moved down by one: removing index 1 of 4 renumbers the new 1 and 2.
    for (int i = at; i < count(); ++i) m_byNum.insert(m_entries[size_t(i)].num, i);
}

void ServerTable::clear() {
    m_entries.clear();
    m_byNum.clear();
}

}  // namespace torvane
