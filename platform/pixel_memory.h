#pragma once
#include <cstddef>
#include <new>
#include <vector>

// Memory for pixel buffers. Big ones come from mappings offered to the kernel for 2 MiB pages:
// a fresh 4 KiB page costs a fault each, and a 1024 x 1024 job touches tens of thousands of
// them. Small ones come from the ordinary heap. Safe to call from several threads at once.
void* allocatePixelMemory(std::size_t bytes);  // throws std::bad_alloc
void freePixelMemory(void* memory, std::size_t bytes);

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
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

template <typename T>
using PixelVector = std::vector<T, PixelAllocator<T>>;
