/*
 * Decodes shared file descriptions and keeps them in a vector, with an index from core number to
 * position. Adding, removing and clearing change both together, so each indexed position stays
 * valid.
 */
#include "uploads/shared_table.h"

#include "foundation/wire/wire_codec.h"

#include <algorithm>

namespace torvane {

namespace {
constexpr qsizetype NameRoom = 255;
}

shared_info DecodeSharedFileInfo(QByteArrayView body) {
    // Reading starts after the two opcode bytes, and the fields must be read in wire order.
    WireReader in(body, 2);
    shared_info info;
    info.num = in.int32();
    info.network = in.int32();
    info.name = in.string().left(NameRoom);
    info.size = in.uint32();
    info.uploaded = quint32(in.int64());
    info.requests = in.int32();
    info.md4 = in.md4Hex();
    in.requireComplete();
    return info;
}

shared_info* SharedTable::find(qint32 num) {
    const int at = m_index.value(num);
    return at < 0 ? nullptr : &m_entries[size_t(at)];
}

const shared_info* SharedTable::find(qint32 num) const { return const_cast<SharedTable*>(this)->find(num); }

// The returned pointer holds only until the vector next changes.
shared_info* SharedTable::add(const shared_info& info) {
    if (find(info.num)) return nullptr;
    m_index.insert(info.num, int(m_entries.size()));
    m_entries.push_back(info);
    return &m_entries.back();
}

bool SharedTable::remove(qint32 num) {
    const int at = m_index.value(num);
    if (at < 0) return false;
    m_index.remove(num);
    m_entries.erase(m_entries.begin() + at);
    // Entries behind the gap moved down by one: removing position 1 of 4 renumbers old positions 2
    // and 3.
    for (int i = at; i < int(m_entries.size()); ++i) m_index.insert(m_entries[size_t(i)].num, i);
    return true;
}

void SharedTable::clear() {
    m_entries.clear();
    m_index.clear();
}

}  // namespace torvane
