#pragma once
// ServerTable: the index of the servers of the connection, from server number to the place
// of its image in the scratch file, in the order the servers were first seen.

#include "foundation/number_index.h"

#include <QtGlobal>
#include <vector>

namespace torvane {

struct ServerEntry {
    qint32 num = 0;
    qint64 position = 0;  // byte offset of the image in the scratch file
};

class ServerTable {
public:
    int count() const { return int(m_entries.size()); }
    const ServerEntry& at(int i) const { return m_entries[size_t(i)]; }
    const std::vector<ServerEntry>& entries() const { return m_entries; }

    const ServerEntry* find(qint32 num) const;
    // Appends an entry; the number must not be in the table.
    void append(qint32 num, qint64 position);
    // Removes the entry of `num`; the entries after it keep their order.
    void remove(qint32 num);
    void clear();

private:
    std::vector<ServerEntry> m_entries;
    NumberIndex m_byNum;  // num -> index into m_entries
};

}  // namespace torvane
