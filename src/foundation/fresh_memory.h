#pragma once
// New memory is mapped by the kernel one page at a time, at its first write: a fault per
// 4 KB, each a trip into the kernel (and, in a virtual machine, often out of it). A big
// buffer about to be filled whole (a socket read's room, a run of server images) has its
// pages mapped in one call instead.

#include <QtGlobal>

namespace torvane {

// Maps the whole pages of [begin, begin + bytes) for writing, where the kernel can do that
// in one call (Linux 5.14 and later): true when it did. Elsewhere, and for small ranges,
// nothing happens and the writes fault the pages in as before. The contents stay as they are.
bool MapForWriting(void* begin, qsizetype bytes);

}  // namespace torvane
