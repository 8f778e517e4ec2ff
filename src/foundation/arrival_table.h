#pragma once
// Records kept in order of arrival with unique numbers and an index by number: what the
// file and client tables have in common. Removal keeps the order of the others.

#include "foundation/number_index.h"

#include <memory>
#include <utility>
#include <vector>

namespace torvane {

template <typename Record>
class ArrivalTable {
public:
    int count() const { return int(m_records.size()); }
    Record& at(int i) { return *m_records[i]; }
    const Record& at(int i) const { return *m_records[i]; }
    int position(qint32 num) const { return m_position.value(num); }

    Record* find(qint32 num) { return const_cast<Record*>(std::as_const(*this).find(num)); }
    const Record* find(qint32 num) const {
        // Messages about one record come together (a client, then the downloads it is a
        // source of): the record found or added last is tried first.
        if (m_last >= 0 && m_last < count() && m_records[m_last]->num == num) return m_records[m_last].get();
        const int at = m_position.value(num);
        if (at < 0) return nullptr;
        m_last = at;
        return m_records[at].get();
    }
    Record& append(std::unique_ptr<Record> record) {
        m_last = int(m_records.size());
        m_position.insert(record->num, int(m_records.size()));
        m_records.push_back(std::move(record));
        return *m_records.back();
    }
    // Puts `record` in the place of the one with the same number (appends when there is none).
    Record& replace(std::unique_ptr<Record> record) {
        const int at = m_position.value(record->num);
        if (at < 0) return append(std::move(record));
        m_records[at] = std::move(record);
        return *m_records[at];
    }
    void remove(qint32 num) {
        const int at = m_position.value(num);
        if (at < 0) return;
        m_position.remove(num);
        m_records.erase(m_records.begin() + at);
        for (int i = at; i < int(m_records.size()); ++i) m_position.insert(m_records[i]->num, i);
    }
    void clear() {
        m_records.clear();
        m_position.clear();
    }

private:
    std::vector<std::unique_ptr<Record>> m_records;
    NumberIndex m_position;
    mutable int m_last = -1;  // index of the record found or added last (numbers are checked)
};

}  // namespace torvane
