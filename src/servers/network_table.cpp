/*
 * Keeps networks in arrival order in a vector, with a hash from number to position.
 */
#include "servers/network_table.h"

namespace torvane {

bool NetworkTable::add(const file_network_info& network) {
    if (m_byNum.contains(network.num)) return false;
    // Taken before the push, so the size is the new entry's index.
    m_byNum.insert(network.num, int(m_entries.size()));
    m_entries.push_back(network);
    return true;
}

void NetworkTable::clear() {
    m_entries.clear();
    m_byNum.clear();
}

std::optional<QByteArray> NetworkTable::name(qint32 num) const {
    const auto it = m_byNum.constFind(num);
    if (it == m_byNum.constEnd()) return std::nullopt;
    return m_entries[*it].name;
}

}  // namespace torvane
