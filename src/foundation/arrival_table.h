#pragma once
// Records kept in order of arrival with unique numbers and an index by number: what the
// file and client tables have in common. Removal keeps the order of the others.

#include <QHash>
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
    int position(qint32 num) const { return m_position.value(num, -1); }

    Record* find(qint32 num) { return const_cast<Record*>(std::as_const(*this).find(num)); }
    const Record* find(qint32 num) const {
        // Messages about one record come together (a client, then the downloads it is a
        // source of): the record found or added last is tried first.
        if (m_last >= 0 && m_last < count() && m_records[m_last]->num == num) return m_records[m_last].get();
        auto it = m_position.constFind(num);
        if (it == m_position.constEnd()) return nullptr;
        m_last = *it;
        return m_records[*it].get();
    }
    Record& append(std::unique_ptr<Record> record) {
        m_last = int(m_records.size());
        m_position.insert(record->num, int(m_records.size()));
        m_records.push_back(std::move(record));
        return *m_records.back();
    }
    // Puts `record` in the place of the one with the same number (appends when there is none).
    Record& replace(std::unique_ptr<Record> record) {
        auto it = m_position.constFind(record->num);
        if (it == m_position.constEnd()) return append(std::move(record));
        m_records[*it] = std::move(record);
        return *m_records[*it];
    }
    void remove(qint32 num) {
        auto it = m_position.constFind(num);
        if (it == m_position.constEnd()) return;
        const int at = *it;
        m_position.erase(it);
        m_records.erase(m_records.begin() + at);
        for (int i = at; i < int(m_records.size()); ++i) m_position[m_records[i]->num] = i;
    }
    void clear() {
        m_records.clear();
        m_position.clear();
    }

private:
    std::vector<std::unique_ptr<Record>> m_records;
    QHash<qint32, int> m_position;
    mutable int m_last = -1;  // index of the record found or added last (numbers are checked)
};

}  // namespace torvane
