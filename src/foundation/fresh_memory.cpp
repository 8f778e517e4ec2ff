#include "foundation/fresh_memory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace torvane {

namespace {
#if defined(Q_OS_LINUX)
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif
// Below this the call costs about what the faults it saves do.
constexpr qsizetype MinBytes = 64 * 1024;
#endif
}  // namespace

bool MapForWriting(void* begin, qsizetype bytes) {
#if defined(Q_OS_LINUX)
    if (!begin || bytes < MinBytes) return false;
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (std::uintptr_t(begin) + std::uintptr_t(bytes)) & ~(page - 1);
    if (to <= from) return false;
    // A kernel without it answers EINVAL; the pages then fault in as they are written.
    static std::atomic<bool> supported{true};
    if (!supported.load(std::memory_order_relaxed)) return false;
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) return true;
    if (errno == EINVAL) supported.store(false, std::memory_order_relaxed);
    return false;
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
    return false;
#endif
}

}  // namespace torvane
