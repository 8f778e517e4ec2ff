#pragma once
// Memory the allocator adds to the program comes as address space whose pages the kernel
// maps one at a time, at their first write: a fault per 4 KB. In a virtual machine that is
// about 10 microseconds a page; mapped in a batch, under 1, and the first write to the page
// afterwards about 5 (the host's own tables still learn of it then). A big core's login has
// the main thread and the reading-ahead thread filling tens of megabytes of new records,
// most of them in fresh pages.
//
// For such a thread, each block of address space the allocator adds to the thread's arena
// is mapped in one call as it is added: its first MaxMappedGrowth bytes, which the arena
// hands out next. The price is what the last block holds mapped beyond what is used.

#include <QtGlobal>

namespace torvane {

// The most of one added block that is mapped at once: about 2 ms of the adding thread's
// time; the rest of a larger block faults in as it is written, as before.
constexpr qsizetype MaxMappedGrowth = 8 * 1024 * 1024;

// Maps the growth of the calling thread's arena from now on (see above). False where the
// allocator does not tell of its growth (only jemalloc does: sanitizer builds run without
// it) or refuses; memory then faults in as it is written.
bool MapArenaGrowthOfThisThread();

}  // namespace torvane
