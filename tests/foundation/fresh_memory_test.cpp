// Big fresh buffers get their pages mapped in one call: every whole page of the range is
// then resident, what the range held is unchanged, and small ranges are left to fault in.

#include "foundation/fresh_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace torvane;

namespace {

const size_t Page = size_t(sysconf(_SC_PAGESIZE));

// Fresh anonymous memory, unmapped again at the end.
struct Fresh {
    explicit Fresh(size_t bytes) : size(bytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    ~Fresh() {
        if (base) munmap(base, size);
    }
    // Resident pages among [first, first + count).
    size_t resident(size_t first, size_t count) const {
        std::vector<unsigned char> in(count);
        if (mincore(base + first * Page, count * Page, in.data()) != 0) return size_t(-1);
        size_t n = 0;
        for (unsigned char c : in) n += c & 1;
        return n;
    }
    char* base = nullptr;
    size_t size;
};

}  // namespace

TEST(FreshMemory, MapsEveryWholePageOfABigRangeAndKeepsItsBytes) {
    const size_t pages = 64;
    Fresh memory((pages + 1) * Page);
    ASSERT_NE(memory.base, nullptr);
    // A range that starts inside its first page, as a heap buffer does; that page holds bytes.
    char* begin = memory.base + 100;
    std::memcpy(begin, "kept", 4);
    ASSERT_EQ(memory.resident(1, pages), 0u);

    if (!MapForWriting(begin, qsizetype(pages * Page))) GTEST_SKIP() << "this kernel maps pages only as they fault";
    // Pages 1 .. pages - 1 lie wholly inside the range; the last one only in part.
    EXPECT_EQ(memory.resident(1, pages - 1), pages - 1);
    EXPECT_EQ(memory.resident(pages, 1), 0u);
    EXPECT_EQ(std::memcmp(begin, "kept", 4), 0);
    for (size_t i = Page; i < pages * Page; i += Page) ASSERT_EQ(memory.base[i], 0) << i;
}

TEST(FreshMemory, LeavesSmallRangesToFaultIn) {
    Fresh memory(16 * Page);
    ASSERT_NE(memory.base, nullptr);
    EXPECT_FALSE(MapForWriting(memory.base, qsizetype(8 * Page)));
    EXPECT_EQ(memory.resident(0, 16), 0u);
    EXPECT_FALSE(MapForWriting(nullptr, qsizetype(1024 * Page)));
}

TEST(FreshMemory, GrowingMovesEveryElementInOrder) {
    std::vector<std::unique_ptr<int>> v;
    for (int i = 0; i < 3000; ++i) {
        const size_t before = v.capacity();
        GrowMappedForAppend(v);
        // Grown only when full, then to twice the size (at least 1024).
        if (v.size() < before) EXPECT_EQ(v.capacity(), before);
        else EXPECT_EQ(v.capacity(), std::max<size_t>(1024, 2 * before));
        v.push_back(std::make_unique<int>(i));
    }
    GrowMapped(v, 100000);
    EXPECT_GE(v.capacity(), 100000u);
    ASSERT_EQ(v.size(), 3000u);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(*v[size_t(i)], i);
    GrowMapped(v, 10);  // never shrinks
    EXPECT_GE(v.capacity(), 100000u);
}
