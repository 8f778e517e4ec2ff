#include "search/result_table.h"

#include <algorithm>

namespace torvane {

bool ResultTable::add(result_info record) {
    if (m_position.contains(record.num)) return false;
    const qint32 num = record.num;
    const qint32 search = record.search_num;
    m_position.insert(num, int(m_records.size()));
    m_records.push_back(std::make_unique<result_info>(std::move(record)));
    if (search != -1) m_bySearch[search].append(num);
    return true;
}

bool ResultTable::claim(qint32 result, qint32 search) {
    result_info* record = find(result);
    if (!record || record->search_num != -1 || search == -1) return false;
    record->search_num = search;
    m_bySearch[search].append(result);
    return true;
}

void ResultTable::remove(qint32 result) {
    const int at = m_position.value(result);
    if (at < 0) return;
    const qint32 search = m_records[at]->search_num;
    if (search != -1) {
        auto owner = m_bySearch.find(search);
        if (owner != m_bySearch.end()) owner->removeOne(result);
    }
    m_position.remove(result);
    m_records.erase(m_records.begin() + at);
    reindexFrom(at);
}

void ResultTable::removeSearch(qint32 search) {
    m_bySearch.remove(search);
    const auto first = std::find_if(m_records.begin(), m_records.end(),
                                    [search](const auto& r) { return r->search_num == search; });
    if (first == m_records.end()) return;
    const int from = int(first - m_records.begin());
    for (auto it = first; it != m_records.end(); ++it)
        if ((*it)->search_num == search) m_position.remove((*it)->num);
    m_records.erase(std::remove_if(first, m_records.end(), [search](const auto& r) { return r->search_num == search; }),
                    m_records.end());
    reindexFrom(from);
}

void ResultTable::clear() {
    m_records.clear();
    m_position.clear();
    m_bySearch.clear();
}

void ResultTable::reindexFrom(int first) {
    for (int i = first; i < int(m_records.size()); ++i) m_position.insert(m_records[i]->num, i);
}

result_info* ResultTable::find(qint32 num) {
    const int at = m_position.value(num);
    return at < 0 ? nullptr : m_records[at].get();
}

const result_info* ResultTable::find(qint32 num) const {
    const int at = m_position.value(num);
    return at < 0 ? nullptr : m_records[at].get();
}

const QList<qint32>& ResultTable::resultsOf(qint32 search) const {
    static const QList<qint32> none;
    auto it = m_bySearch.constFind(search);
    return it == m_bySearch.constEnd() ? none : *it;
}

}  // namespace torvane
