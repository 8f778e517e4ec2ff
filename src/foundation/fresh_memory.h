#pragma once
// New memory is mapped by the kernel one page at a time, at its first write: a fault per
// 4 KB, each a trip into the kernel (and, in a virtual machine, often out of it). A big
// buffer about to be filled whole (a socket read's room, a run of server images) has its
// pages mapped in one call instead.

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <vector>

namespace torvane {

// Maps the whole pages of [begin, begin + bytes) for writing, where the kernel can do that
// in one call (Linux 5.14 and later): true when it did. Elsewhere, and for small ranges,
// nothing happens and the writes fault the pages in as before. The contents stay as they are.
bool MapForWriting(void* begin, qsizetype bytes);

// Room for at least `capacity` elements in `v`, in a new block whose pages are mapped
// before the elements move in: a table a login grows to hundreds of thousands of entries
// doubles a dozen times, and each doubling writes all of a block twice the size.
template <typename T>
void GrowMapped(std::vector<T>& v, std::size_t capacity) {
    if (capacity <= v.capacity()) return;
    std::vector<T> grown;
    grown.reserve(capacity);
    MapForWriting(grown.data(), qsizetype(grown.capacity() * sizeof(T)));
    grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    v.swap(grown);
}

// The same as push_back's growth: doubles a full vector, to at least `least` elements.
template <typename T>
void GrowMappedForAppend(std::vector<T>& v, std::size_t least = 1024) {
    if (v.size() < v.capacity()) return;
    GrowMapped(v, std::max(least, 2 * v.capacity()));
}

}  // namespace torvane
