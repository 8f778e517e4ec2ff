#pragma once
// The networks the core runs, by the core's own numbers, in the order they were first
// told. Every list shows a network's name in place of its number through this table.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace torvane {

struct file_network_info {
    qint32 num = 0;
    QByteArray name;  // as the core spells it
};

class NetworkTable {
public:
    // Appends the network unless its number is known already (then the first name stays).
    bool add(const file_network_info& network);
    void clear();

    // The name of network `num`; none for a number never told.
    std::optional<QByteArray> name(qint32 num) const;
    const std::vector<file_network_info>& entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<file_network_info> m_entries;
    QHash<qint32, int> m_byNum;  // num -> entry
};

}  // namespace torvane
