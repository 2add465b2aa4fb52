/*
 * Serves memory by size: requests below kLargeBlock come from malloc, larger ones from anonymous
 * mappings. Nothing stored with a block tells which it was, so release and grow decide again from
 * the byte count, which must be the one the block was obtained with. Failed allocation throws
 * std::bad_alloc.
 */
#include "storage/box_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace rudo::boxmemory {

namespace {
// Rounds up to whole blocks: 3 MiB becomes 4 MiB.
size_t mappedSize(size_t bytes) { return (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock; }
} // namespace

void* allocate(size_t bytes)
{
    if (bytes >= kLargeBlock) {
        // Over-map by one block and trim, so the block starts on a 2 MiB boundary.
        const size_t size = mappedSize(bytes);
        void* raw = ::mmap(nullptr, size + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            const auto start = reinterpret_cast<uintptr_t>(raw);
            // With size 2 MiB and start at 5 MiB, aligned is 6 MiB; 1 MiB is trimmed at each end.
            const uintptr_t aligned = (start + kLargeBlock - 1) & ~(uintptr_t(kLargeBlock) - 1);
            if (aligned > start)
                ::munmap(raw, aligned - start);
            const uintptr_t end = start + size + kLargeBlock;
            if (end > aligned + size)
                ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
            ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
            return reinterpret_cast<void*>(aligned);
        }
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like failure.
    void* p = ::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void release(void* p, size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes >= kLargeBlock)
        ::munmap(p, mappedSize(bytes));
    else
        ::free(p);
}

void* grow(void* p, size_t oldBytes, size_t newBytes, size_t used)
{
#if defined(__linux__)
    if (p && oldBytes >= kLargeBlock && newBytes >= kLargeBlock) {
        const size_t from = mappedSize(oldBytes);
        const size_t to = mappedSize(newBytes);
        // Growth from 3 to 4 MiB already fits the mapping.
        if (to == from)
            return p;
        void* moved = ::mremap(p, from, to, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(moved, to, MADV_HUGEPAGE);
#endif
        return moved;
    }
#endif
    // Allocating before releasing leaves p intact if this throws.
    void* next = allocate(newBytes);
    if (used)
        memcpy(next, p, used);
    release(p, oldBytes);
    return next;
}

} // namespace rudo::boxmemory
