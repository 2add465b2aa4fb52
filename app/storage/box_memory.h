#pragma once
// Memory for the large arrays of an open box (file image, value store, index).
// Blocks of 2 MiB or more are mapped on 2 MiB boundaries and offered huge
// pages: touching a box file's worth of fresh 4 KiB pages one fault at a time
// costs more than reading the file.
#include <cstddef>
#include <new>

namespace rudo::boxmemory {

constexpr size_t kLargeBlock = size_t(2) << 20;

void* allocate(size_t bytes);
void release(void* p, size_t bytes) noexcept;
// Moves a block of oldBytes to one of newBytes (larger), keeping its first
// `used` bytes. Mapped blocks are moved by remapping their pages, so a large
// block grows without its bytes being copied.
void* grow(void* p, size_t oldBytes, size_t newBytes, size_t used);

// A std::allocator that places large arrays as above.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept // NOLINT(implicit)
    {}
    T* allocate(size_t n) { return static_cast<T*>(boxmemory::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { boxmemory::release(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace rudo::boxmemory
