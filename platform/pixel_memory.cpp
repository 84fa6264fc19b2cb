#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kChunk = std::size_t{32} << 20;        // shared by the buffers inside it
constexpr std::size_t kFromHeapBelow = std::size_t{256} << 10;
constexpr std::size_t kAlignment = 64;

std::size_t roundUp(std::size_t bytes, std::size_t step)
{
    return (bytes + step - 1) / step * step;
}

// An anonymous mapping of size bytes (a multiple of kHugePage) on a huge-page boundary.
void* mapHuge(std::size_t size)
{
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::size_t tail = kHugePage - (aligned - start);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint; fine if refused
    return reinterpret_cast<void*>(aligned);
}

// Chunks hand out buffers from front to back and are unmapped when their last buffer is freed.
// Sprites and grids are made in one burst and freed together, so little is ever stranded.
struct Chunk {
    std::uintptr_t base;
    std::size_t used;
    std::size_t live;
};

std::vector<Chunk>& chunks()
{
    static std::vector<Chunk> state;
    return state;
}

}  // namespace

void* allocatePixelMemory(std::size_t bytes)
{
    if (bytes < kFromHeapBelow) return ::operator new(bytes);
    if (bytes > kChunk / 2) return mapHuge(roundUp(bytes, kHugePage));
    const std::size_t size = roundUp(bytes, kAlignment);
    std::vector<Chunk>& all = chunks();
    if (all.empty() || all.back().used + size > kChunk) {
        all.reserve(all.size() + 1);  // before the mapping, so a failure here leaks nothing
        all.push_back({reinterpret_cast<std::uintptr_t>(mapHuge(kChunk)), 0, 0});
    }
    Chunk& chunk = all.back();
    void* memory = reinterpret_cast<void*>(chunk.base + chunk.used);
    chunk.used += size;
    ++chunk.live;
    return memory;
}

void freePixelMemory(void* memory, std::size_t bytes)
{
    if (!memory) return;
    if (bytes < kFromHeapBelow) {
        ::operator delete(memory);
        return;
    }
    if (bytes > kChunk / 2) {
        munmap(memory, roundUp(bytes, kHugePage));
        return;
    }
    std::vector<Chunk>& all = chunks();
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (at < all[i].base || at >= all[i].base + kChunk) continue;
        if (--all[i].live > 0) return;
        if (i + 1 == all.size()) {
            all[i].used = 0;  // the newest chunk stays for the next burst
        } else {
            munmap(reinterpret_cast<void*>(all[i].base), kChunk);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}
