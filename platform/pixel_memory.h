#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Memory for pixel buffers. Buffers of several MiB come from mappings offered to the kernel for
// 2 MiB pages: a fresh 4 KiB page costs a fault each, and a 2048 x 2048 job touches tens of
// thousands of them. Those of a few hundred KiB to a few MiB do too, unless a run on three or
// more threads said so (setPixelMemoryThreads): then they come from mappings of 4 KiB pages
// (fresh 2 MiB pages can be far dearer on a virtual machine, see pixel_memory.cpp). Small ones
// come from the ordinary heap: under kFromHeapBelow, or under 128 KiB in such a run on Linux.
// Safe to call from several threads at once.
//
// Process-wide state (Linux): the 32 MiB chunks big buffers are cut from, a list for each size
// of page under one lock, so that the buffers of a burst made on any thread share pages already
// faulted in.
// It holds only each chunk's address, use and count of live buffers, never run data; a chunk is
// unmapped with its last buffer, except the newest, which stays for the next burst.
void* allocatePixelMemory(std::size_t bytes);  // throws std::bad_alloc
void freePixelMemory(void* memory, std::size_t bytes);

// The threads that the buffers allocated from now on are made and filled on; it decides the
// size of page of buffers under 4 MiB, as above. Gives the number it replaces. Process-wide,
// like the chunks (a choice of page size only: any buffer is freed the same way); one thread
// until it is called. The loads and steps that make many buffers side by side set it for
// their own buffers and put back what was there.
int setPixelMemoryThreads(int threads);

// Sets the pixel memory's threads while it lives, then puts back the number before.
struct PixelMemoryThreads {
    explicit PixelMemoryThreads(int threads) : before(setPixelMemoryThreads(threads)) {}
    ~PixelMemoryThreads() { setPixelMemoryThreads(before); }
    PixelMemoryThreads(const PixelMemoryThreads&) = delete;
    PixelMemoryThreads& operator=(const PixelMemoryThreads&) = delete;
    int before;
};

// Buffers of fewer bytes come from the heap on every system, unless a run on many threads says
// otherwise (above).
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
