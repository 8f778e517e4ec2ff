#pragma once
// NumberIndex: where the record with a given number is, for the tables of records the core
// numbers. A core numbers its servers, clients, downloads and results upwards from zero,
// so the numbers up to a few times the count of entries are looked up in a plain array:
// one read instead of a hash lookup, and the login of a big core does a million of those.
// Any other number (negative, or far beyond the entries there are, as a broken or hostile
// core may send) goes in a hash, so the array never grows beyond a few times the entries.

#include <QHash>
#include <vector>

namespace torvane {

class NumberIndex {
public:
    // Numbers below this always have room in the array.
    static constexpr qint64 ArrayFloor = 1 << 16;
    // And so do numbers below this many times the count of entries.
    static constexpr qint64 ArrayPerEntry = 4;

    qsizetype count() const { return m_count; }

    // The value filed under `num`, -1 when there is none.
    int value(qint64 num) const {
        if (quint64(num) < quint64(m_array.size())) return m_array[size_t(num)];
        if (m_hashed.isEmpty()) return -1;
        return m_hashed.value(num, -1);
    }
    bool contains(qint64 num) const { return value(num) >= 0; }

    // Files `value` (not negative) under `num`, in place of what was there.
    void insert(qint64 num, int value);
    void remove(qint64 num);
    // Also gives the array's memory back.
    void clear();

    // The size of the array, for tests.
    qsizetype arraySize() const { return qsizetype(m_array.size()); }

private:
    void growArrayFor(qint64 num);

    std::vector<int> m_array;  // -1 where there is no entry
    QHash<qint64, int> m_hashed;
    qsizetype m_count = 0;
};

}  // namespace torvane
