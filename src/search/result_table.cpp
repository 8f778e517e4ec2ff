/*
 * Stores results in arrival order, with m_position giving the index of each number and m_bySearch
 * the claims of each search. A body is kept raw until find() or at() reaches read(), which decodes
 * it; claims and removals need no decoding. Erasing shifts the entries behind the gap, so both
 * removals reindex from there on.
 */
#include "search/result_table.h"

#include "search/result_messages.h"

#include <algorithm>

namespace torvane {

bool ResultTable::addUnread(qint32 num, QByteArrayView body) {
    if (m_position.contains(num)) return false;
    // Taken before the push_back, while size() is still the index the new entry will get.
    m_position.insert(num, int(m_records.size()));
    Entry entry;
    entry.num = num;
    // A copy, since the view refers to the caller's memory, which may be gone by the time the
    // record is read.
    entry.unread = body.toByteArray();
    m_records.push_back(std::move(entry));
    return true;
}

// The record has its own heap allocation, so the returned reference survives growth and shifting
// of m_records; it ends when the entry is removed.
const result_info& ResultTable::read(const Entry& entry) const {
    if (!entry.record) {
        // The body passed CheckResultInfo, which reads it as the decoder does.
        entry.record = std::make_unique<result_info>(DecodeResultInfo(entry.unread));
        // The decoder leaves search_num at -1, so a claim made before the first look has to be
        // carried over from the entry.
        entry.record->search_num = entry.search;
        entry.unread = QByteArray();
    }
    return *entry.record;
}

bool ResultTable::claim(qint32 result, qint32 search) {
    const int at = m_position.value(result);
    // The first claim wins: once search 1 has result 7, claim(7, 2) returns false, and so does a
    // second claim(7, 1), which keeps the lists in m_bySearch free of duplicates. A search of -1
    // is refused because it marks an unclaimed entry.
    if (at < 0 || m_records[at].search != -1 || search == -1) return false;
    Entry& entry = m_records[at];
    entry.search = search;
    if (entry.record) entry.record->search_num = search;
    m_bySearch[search].append(result);
    return true;
}

void ResultTable::remove(qint32 result) {
    const int at = m_position.value(result);
    if (at < 0) return;
    const qint32 search = m_records[at].search;
    if (search != -1) {
        auto owner = m_bySearch.find(search);
        if (owner != m_bySearch.end()) owner->removeOne(result);
    }
    m_position.remove(result);
    m_records.erase(m_records.begin() + at);
    // With five entries and index 2 erased, the old 3 and 4 now sit at 2 and 3.
    reindexFrom(at);
}

void ResultTable::removeSearch(qint32 search) {
    m_bySearch.remove(search);
    const auto claimed = [search](const Entry& e) { return e.search == search; };
    const auto first = std::find_if(m_records.begin(), m_records.end(), claimed);
    if (first == m_records.end()) return;
    const int from = int(first - m_records.begin());
    // The numbers must leave m_position before remove_if runs, as it moves kept entries over the
    // claimed ones.
    for (auto it = first; it != m_records.end(); ++it)
        if (it->search == search) m_position.remove(it->num);
    m_records.erase(std::remove_if(first, m_records.end(), claimed), m_records.end());
    reindexFrom(from);
}

void ResultTable::clear() {
    m_records.clear();
    m_position.clear();
    m_bySearch.clear();
}

void ResultTable::reindexFrom(int first) {
    for (int i = first; i < int(m_records.size()); ++i) m_position.insert(m_records[i].num, i);
}

const result_info* ResultTable::find(qint32 num) const {
    const int at = m_position.value(num);
    return at < 0 ? nullptr : &read(m_records[at]);
}

std::optional<qint32> ResultTable::searchOf(qint32 num) const {
    const int at = m_position.value(num);
    if (at < 0) return std::nullopt;
    return m_records[at].search;
}

const QList<qint32>& ResultTable::resultsOf(qint32 search) const {
    // One shared empty list, so that a search without claims can be answered by reference too.
    static const QList<qint32> none;
    auto it = m_bySearch.constFind(search);
    return it == m_bySearch.constEnd() ? none : *it;
}

}  // namespace torvane
