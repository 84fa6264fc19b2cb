#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Memory for pixel buffers. Big ones come from mappings offered to the kernel for 2 MiB pages:
// a fresh 4 KiB page costs a fault each, and a 1024 x 1024 job touches tens of thousands of
// them. Small ones come from the ordinary heap. Safe to call from several threads at once.
//
// Process-wide state (Linux): the 32 MiB chunks big buffers are cut from, one list under one
// lock, so that the buffers of a burst made on any thread share huge pages already faulted in.
// It holds only each chunk's address, use and count of live buffers, never run data; a chunk is
// unmapped with its last buffer, except the newest, which stays for the next burst.
void* allocatePixelMemory(std::size_t bytes);  // throws std::bad_alloc
void freePixelMemory(void* memory, std::size_t bytes);

// Buffers of fewer bytes come from the heap, on every system.
inline constexpr std::size_t kFromHeapBelow = std::size_t{256} << 10;

template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocatePixelMemory(n * sizeof(T)));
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
