#pragma once
// The files the core shares, as it describes them in SharedFileInfo, with the upload
// counters of SharedFileUpload. One entry per core number, in order of arrival, found by
// number through an index (the upload list reads its cells from here on every paint).

#include "foundation/number_index.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QtGlobal>
#include <vector>

namespace torvane {

struct shared_info {
    qint32 num = 0;        // the core's number of the shared file
    qint32 network = 0;
    QByteArray name;       // raw bytes as sent, at most 255
    quint32 size = 0;
    quint32 uploaded = 0;  // low 32 bits of the core's 64-bit counter
    qint32 requests = 0;
    QByteArray md4;        // 32 upper-case hex digits, wire byte order
};

// A SharedFileInfo body (opcode included) read into a record; trailing fields ignored,
// a body cut short throws DecodeError.
shared_info DecodeSharedFileInfo(QByteArrayView body);

class SharedTable {
public:
    const std::vector<shared_info>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    shared_info* find(qint32 num);
    const shared_info* find(qint32 num) const;
    // Appends unless the number is known; returns the new entry or nullptr.
    shared_info* add(const shared_info& info);
    bool remove(qint32 num);
    void clear();

private:
    std::vector<shared_info> m_entries;
    NumberIndex m_index;  // number -> position in m_entries
};

}  // namespace torvane
