// A thread that asked for it gets the memory its arena adds mapped as it is added; another
// thread's new memory stays unmapped until written. Each runs on an arena of its own, made
// for the test, so that the block allocated is the arena's first growth.

#include "foundation/arena_growth.h"
#include "foundation/fresh_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#if __has_include(<jemalloc/jemalloc.h>)
#include <jemalloc/jemalloc.h>
#pragma weak mallctl
#define TORVANE_HAS_JEMALLOC 1
#endif

using namespace torvane;

namespace {

const size_t Page = size_t(sysconf(_SC_PAGESIZE));
constexpr size_t BlockBytes = 1024 * 1024;

bool KernelMapsInBatches() {
    const size_t bytes = 64 * Page;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    const bool mapped = MapForWriting(p, qsizetype(bytes));
    munmap(p, bytes);
    return mapped;
}

size_t ResidentPages(const char* begin, size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(begin + Page - 1) & ~(Page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin + bytes) & ~(Page - 1);
    std::vector<unsigned char> in((end - first) / Page);
    if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) {
        ADD_FAILURE() << "mincore failed: nothing is known of the block's pages";
        return 0;
    }
    size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

struct Outcome {
    bool asked = false;      // what MapArenaGrowthOfThisThread answered
    size_t pages = 0;        // whole pages of the block
    size_t resident = 0;     // of them mapped before anything was written
};

// On a new thread bound to a new arena: asks for mapped growth when `ask`, then allocates
// one block without writing to it.
Outcome AllocateOnFreshArena(bool ask) {
    Outcome out;
    std::thread([&] {
#if defined(TORVANE_HAS_JEMALLOC)
        if (&mallctl != nullptr) {
            unsigned arena = 0;
            size_t size = sizeof arena;
            if (mallctl("arenas.create", &arena, &size, nullptr, 0) != 0) return;
            if (mallctl("thread.arena", nullptr, nullptr, &arena, sizeof arena) != 0) return;
        }
#endif
        if (ask) out.asked = MapArenaGrowthOfThisThread();
        char* block = static_cast<char*>(std::malloc(BlockBytes));
        out.pages = BlockBytes / Page - 1;
        out.resident = ResidentPages(block, BlockBytes);
        std::free(block);
    }).join();
    return out;
}

}  // namespace

TEST(ArenaGrowth, MapsTheNewMemoryOfTheThreadsThatAskOnly) {
#if defined(TORVANE_HAS_JEMALLOC)
    const bool jemalloc = &mallctl != nullptr;
#else
    const bool jemalloc = false;
#endif
    if (!jemalloc) {
        // Another allocator tells nothing of its growth: the call says so.
        EXPECT_FALSE(AllocateOnFreshArena(true).asked);
        GTEST_SKIP() << "this build runs on an allocator that does not tell of its growth";
    }
    if (!KernelMapsInBatches()) GTEST_SKIP() << "this kernel maps pages only as they fault";

    const Outcome asked = AllocateOnFreshArena(true);
    EXPECT_TRUE(asked.asked);
    EXPECT_GE(asked.resident, asked.pages);

    const Outcome other = AllocateOnFreshArena(false);
    EXPECT_EQ(other.resident, 0u);
}
