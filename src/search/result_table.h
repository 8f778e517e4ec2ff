#pragma once
// The files the core describes, as search results and as the shared files of browsed
// peers: one record per result number, in order of arrival, and for each search the
// results it has claimed, in the order it claimed them.
//
// A record the core sent is kept as it came and read when first looked at: a login brings
// tens of thousands of results of searches no longer open, and they are dropped unread.

#include "foundation/number_index.h"
#include "foundation/wire/wire_codec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <memory>
#include <optional>
#include <vector>

namespace torvane {

struct result_info {
    qint32 num = 0;
    qint32 search_num = -1;  // -1 until a search claims the result
    qint32 network = 0;
    QList<QByteArray> names;  // the first one is shown
    QByteArray md4;           // 32 upper-case hexadecimal digits
    quint32 size = 0;
    QByteArray format;
    QByteArray media;
    QList<Tag> tags;  // every value in its text form, whatever its type on the wire
};

class ResultTable {
public:
    // Appends result `num` unless the number is known (then the first record stays). The
    // ResultInfo body (opcode included) must be one CheckResultInfo took; it is read into
    // a record when the result is first looked at.
    bool addUnread(qint32 num, QByteArrayView body);
    // Gives the result to search `search` unless another search has it already.
    bool claim(qint32 result, qint32 search);
    void remove(qint32 result);
    // Removes every result of the search and forgets the search.
    void removeSearch(qint32 search);
    void clear();

    const result_info* find(qint32 num) const;
    // The search that claimed the result (-1: none yet); nothing for an unknown number.
    // The record is not read for it.
    std::optional<qint32> searchOf(qint32 num) const;
    int count() const { return int(m_records.size()); }
    const result_info& at(int i) const { return read(m_records[i]); }
    // The results search `search` claimed, oldest first.
    const QList<qint32>& resultsOf(qint32 search) const;

private:
    struct Entry {
        qint32 num = 0;
        qint32 search = -1;
        // The body as the core sent it until the record is read, then empty.
        mutable QByteArray unread;
        mutable std::unique_ptr<result_info> record;
    };
    const result_info& read(const Entry& entry) const;
    void reindexFrom(int first);
    std::vector<Entry> m_records;
    NumberIndex m_position;                    // num -> index in m_records
    QHash<qint32, QList<qint32>> m_bySearch;   // search -> result numbers
};

}  // namespace torvane
