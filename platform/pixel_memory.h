#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "platform/pixel_pages.h"

// Memory for pixel buffers. Buffers of several MiB come from mappings offered to the kernel for
// 2 MiB pages: a fresh 4 KiB page costs a fault each, and a 2048 x 2048 job touches tens of
// thousands of them. Those of a few hundred KiB to a few MiB do too, unless `pages` is
// manyThreads: then they come from mappings of 4 KiB pages (fresh 2 MiB pages can be far dearer
// on a virtual machine, see pixel_memory.cpp). Small ones come from the ordinary heap: under
// kFromHeapBelow, or under 128 KiB for manyThreads on Linux. Safe to call from several threads
// at once.
//
// Process-wide state (Linux): the 32 MiB chunks big buffers are cut from, a list for each size
// of page, and the list of buffers mapped on their own, under one lock, so that the buffers of a
// burst made on any thread share pages already faulted in.
// It holds only each mapping's address, size, use and count of live buffers, never run data; a
// chunk is unmapped with its last buffer, except the newest, which stays for the next burst.
// Those lists are also each buffer's record of how it was made: freePixelMemory frees it the
// same way whatever the pages of the work that frees it.
void* allocatePixelMemory(std::size_t bytes, PixelPages pages);  // throws std::bad_alloc
void freePixelMemory(void* memory, std::size_t bytes);

// Buffers of fewer bytes come from the heap on every system, unless manyThreads says otherwise
// (above).
inline constexpr std::size_t kFromHeapBelow = std::size_t{256} << 10;

// Pixel memory for standard containers, with the pages of the work that makes each buffer; any
// allocator frees any buffer, as each is freed the way it was made.
template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocatePixelMemory(n * sizeof(T), pixelPagesOfWork()));
    }
    void deallocate(T* p, std::size_t n) { freePixelMemory(p, n * sizeof(T)); }
    // resize() leaves new pixels as they are: every buffer is written whole before it is read,
    // and a zero pass first would touch all its memory twice. assign(n, 0) still clears.
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

template <typename T>
using PixelVector = std::vector<T, PixelAllocator<T>>;
