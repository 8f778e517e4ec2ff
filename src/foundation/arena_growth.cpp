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

// The allocator's own hooks, which do the work; every arena starts with the same ones.
std::atomic<extent_hooks_t*> g_allocatorHooks{nullptr};
// Ours: the allocator's own with `alloc` replaced, one table for every arena.
extent_hooks_t g_mappingHooks;
std::mutex g_installing;
std::array<bool, MaxArenas> g_installed{};  // under g_installing

void* AllocAndMap(extent_hooks_t*, void* address, size_t size, size_t alignment, bool* zero, bool* commit,
                  unsigned arena) {
    // Set before any arena got ours.
    extent_hooks_t* const own = g_allocatorHooks.load(std::memory_order_acquire);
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
    if (g_installed[arena]) return true;
    char name[48];
    std::snprintf(name, sizeof name, "arena.%u.extent_hooks", arena);
    extent_hooks_t* own = nullptr;
    size = sizeof own;
    if (mallctl(name, &own, &size, nullptr, 0) != 0 || !own) return false;
    // An arena someone gave hooks of their own is left alone.
    if (extent_hooks_t* const known = g_allocatorHooks.load(std::memory_order_relaxed)) {
        if (own != known) return false;
    } else {
        g_mappingHooks = *own;
        g_mappingHooks.alloc = AllocAndMap;
        g_allocatorHooks.store(own, std::memory_order_release);
    }
    extent_hooks_t* mine = &g_mappingHooks;
    if (mallctl(name, nullptr, nullptr, &mine, sizeof mine) != 0) return false;
    g_installed[arena] = true;
    return true;
}

#else

bool MapArenaGrowthOfThisThread() { return false; }

#endif

}  // namespace torvane
