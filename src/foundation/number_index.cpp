#include "foundation/number_index.h"

#include <algorithm>

namespace torvane {

void NumberIndex::insert(qint64 num, int value) {
    Q_ASSERT(value >= 0);
    if (quint64(num) >= quint64(m_array.size())) growArrayFor(num);
    if (quint64(num) < quint64(m_array.size())) {
        int& slot = m_array[size_t(num)];
        if (slot < 0) ++m_count;
        slot = value;
        return;
    }
    auto it = m_hashed.find(num);
    if (it == m_hashed.end()) {
        m_hashed.insert(num, value);
        ++m_count;
    } else {
        *it = value;
    }
}

void NumberIndex::remove(qint64 num) {
    if (quint64(num) < quint64(m_array.size())) {
        int& slot = m_array[size_t(num)];
        if (slot >= 0) --m_count;
        slot = -1;
    } else if (m_hashed.remove(num)) {
        --m_count;
    }
}

void NumberIndex::clear() {
    std::vector<int>().swap(m_array);
    m_hashed.clear();
    m_count = 0;
}

void NumberIndex::growArrayFor(qint64 num) {
    const qint64 limit = std::max(ArrayFloor, ArrayPerEntry * (qint64(m_count) + 1));
    if (num < 0 || num >= limit) return;
    // Doubling keeps the growth of an upward count cheap; the limit bounds it.
    const qint64 size = std::min(limit, std::max({num + 1, 2 * qint64(m_array.size()), qint64(1024)}));
    m_array.resize(size_t(size), -1);
    // Numbers that were hashed while the array was shorter now belong in it: a lookup
    // in the array's range looks nowhere else.
    if (m_hashed.isEmpty()) return;
    QList<qint64> moved;
    for (auto it = m_hashed.cbegin(); it != m_hashed.cend(); ++it) {
        if (quint64(it.key()) < quint64(size)) {
            m_array[size_t(it.key())] = it.value();
            moved.append(it.key());
        }
    }
    for (qint64 num : moved) m_hashed.remove(num);
}

}  // namespace torvane
