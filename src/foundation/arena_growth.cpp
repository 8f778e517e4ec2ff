#include "foundation/arena_growth.h"

#include "foundation/fresh_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#if __has_include(<jemalloc/jemalloc.h>)
#include <jemalloc/jemalloc.h>
// Weak: a build that runs on another allocator (the sanitizers bring their own) has none,
// and the address is then null.
#pragma weak mallctl
#define TORVANE_HAS_JEMALLOC 1
#endif

namespace torvane {

#if defined(TORVANE_HAS_JEMALLOC)
namespace {

constexpr unsigned MaxArenas = 256;

// Per arena: the hooks it had before ours, which do the work; null until ours are in place.
std::array<std::atomic<extent_hooks_t*>, MaxArenas> g_allocatorHooks{};
// Ours: the allocator's own with `alloc` replaced, one table for every arena.
extent_hooks_t g_mappingHooks;
std::mutex g_installing;

void* AllocAndMap(extent_hooks_t*, void* address, size_t size, size_t alignment, bool* zero, bool* commit,
                  unsigned arena) {
    extent_hooks_t* const own = arena < MaxArenas ? g_allocatorHooks[arena].load(std::memory_order_acquire) : nullptr;
    if (!own) return nullptr;  // never: ours are set only once the arena's own are known
    void* block = own->alloc(own, address, size, alignment, zero, commit, arena);
    // Called with the arena's growth lock held: no allocation here, only the system call.
    if (block && *commit) MapForWriting(block, qsizetype(std::min<size_t>(size, size_t(MaxMappedGrowth))));
    return block;
}

}  // namespace

bool MapArenaGrowthOfThisThread() {
    if (&mallctl == nullptr) return false;
    unsigned arena = 0;
    size_t size = sizeof arena;
    if (mallctl("thread.arena", &arena, &size, nullptr, 0) != 0 || arena >= MaxArenas) return false;
    std::lock_guard guard(g_installing);
    if (g_allocatorHooks[arena].load(std::memory_order_relaxed)) return true;
    char name[48];
    std::snprintf(name, sizeof name, "arena.%u.extent_hooks", arena);
    extent_hooks_t* own = nullptr;
    size = sizeof own;
    if (mallctl(name, &own, &size, nullptr, 0) != 0 || !own) return false;
    // Every arena's own hooks are the allocator's defaults unless someone set others; the
    // table is copied from the first, and an arena with different ones is left alone.
    static extent_hooks_t* const first = own;
    if (own != first) return false;
    if (!g_mappingHooks.alloc) {
        g_mappingHooks = *own;
        g_mappingHooks.alloc = AllocAndMap;
    }
    g_allocatorHooks[arena].store(own, std::memory_order_release);
    extent_hooks_t* mine = &g_mappingHooks;
    if (mallctl(name, nullptr, nullptr, &mine, sizeof mine) == 0) return true;
    g_allocatorHooks[arena].store(nullptr, std::memory_order_release);
    return false;
}

#else

bool MapArenaGrowthOfThisThread() { return false; }

#endif

}  // namespace torvane
