#include "uploads/shared_table.h"

#include "foundation/wire/wire_codec.h"

#include <algorithm>

namespace torvane {

namespace {
constexpr qsizetype NameRoom = 255;
}

shared_info DecodeSharedFileInfo(QByteArrayView body) {
    WireReader in(body, 2);
    shared_info info;
    info.num = in.int32();
    info.network = in.int32();
    info.name = in.string().left(NameRoom);
    info.size = in.uint32();
    info.uploaded = quint32(in.int64());
    info.requests = in.int32();
    info.md4 = in.md4().toHex().toUpper();
    in.requireComplete();
    return info;
}

shared_info* SharedTable::find(qint32 num) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [num](const shared_info& e) { return e.num == num; });
    return it == m_entries.end() ? nullptr : &*it;
}

const shared_info* SharedTable::find(qint32 num) const { return const_cast<SharedTable*>(this)->find(num); }

shared_info* SharedTable::add(const shared_info& info) {
    if (find(info.num)) return nullptr;
    m_entries.push_back(info);
    return &m_entries.back();
}

bool SharedTable::remove(qint32 num) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [num](const shared_info& e) { return e.num == num; });
    if (it == m_entries.end()) return false;
    m_entries.erase(it);
    return true;
}

}  // namespace torvane
