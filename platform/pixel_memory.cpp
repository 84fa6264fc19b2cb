#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kChunk = std::size_t{32} << 20;        // shared by the buffers inside it
constexpr std::size_t kAlignment = 64;

std::size_t roundUp(std::size_t bytes, std::size_t step)
{
    return (bytes + step - 1) / step * step;
}

// Buffers of this many bytes or more are cut from chunks offered to the kernel for 2 MiB pages;
// smaller ones, for work on many threads (PixelPages::manyThreads), from chunks of 4 KiB pages. On a virtual machine whose
// host takes back the memory its guest leaves free, a 2 MiB page handed out after a pause of a
// second or two took milliseconds to fault in, far more than the 4 KiB pages of a few megabytes
// (half a millisecond a MiB), which come from memory the guest keeps using and which many
// threads fault side by side. On one or two threads those faults add up on one core: 2 MiB
// pages cost less there. For buffers of several MiB the 2 MiB pages win either way: a fault
// each instead of hundreds.
constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// For work on many threads, buffers from this size on are cut from the chunks too, not taken
// from the heap: the heap maps each block of 128 KiB or more on its own (until its threshold has
// grown), and twelve PNG files' buffers mapped and unmapped side by side held up the page faults
// of every thread (a change of mapping takes the address space's lock, an unmap flushes every
// core's address cache). On one or two threads the heap's reuse of freed blocks wins.
constexpr std::size_t kFromChunksOnManyThreads = std::size_t{128} << 10;

// An anonymous mapping of size bytes (a multiple of kHugePage) on a huge-page boundary, offered
// for 2 MiB pages or kept to 4 KiB ones.
void* mapChunk(std::size_t size, bool huge)
{
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start) munmap(mapped, aligned - start);
    const std::size_t tail = kHugePage - (aligned - start);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    madvise(reinterpret_cast<void*>(aligned), size, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);  // a hint; fine if refused
    return reinterpret_cast<void*>(aligned);
}

// A freed buffer's space inside a chunk, from `offset`, `size` bytes.
struct Hole {
    std::size_t offset;
    std::size_t size;
};

// Chunks hand out buffers from front to back and are unmapped when their last buffer is freed.
// Sprites and grids are made in one burst and freed together, so little is ever stranded. The
// space of a buffer freed before the others (a file's bytes once decoded) is handed out again
// first: its pages are already in memory, where fresh ones would have to be cleared by the
// kernel. A few holes a chunk, neighbours joined; space past the last is left until the chunk
// empties, as before.
struct Chunk {
    static constexpr std::size_t kMostHoles = 8;
    std::uintptr_t base;
    std::size_t used;
    std::size_t live;
    std::array<Hole, kMostHoles> holes;
    std::size_t holeCount;
};

// Trivially destructible, so buffers freed by other static objects at exit still find it.
struct Chunks {
    static constexpr std::size_t kMost = 64;
    std::array<Chunk, kMost> chunk;
    std::size_t count;
};

// The chunks of 4 KiB pages and those of 2 MiB pages.
Chunks& chunks(bool huge)
{
    static Chunks small{}, big{};
    return huge ? big : small;
}

// Guards the chunks: tiles are made and freed on several threads at once. Never destroyed, so
// buffers freed by other static objects at exit can still take it.
std::mutex& chunkLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// size bytes from the first hole of any chunk that holds them; null when none does.
void* fromHole(Chunks& all, std::size_t size)
{
    for (std::size_t i = 0; i < all.count; ++i) {
        Chunk& chunk = all.chunk[i];
        for (std::size_t h = 0; h < chunk.holeCount; ++h) {
            Hole& hole = chunk.holes[h];
            if (hole.size < size) continue;
            void* memory = reinterpret_cast<void*>(chunk.base + hole.offset);
            hole.offset += size;
            hole.size -= size;
            if (hole.size == 0) chunk.holes[h] = chunk.holes[--chunk.holeCount];
            ++chunk.live;
            return memory;
        }
    }
    return nullptr;
}

// The space [offset, offset + size) of a chunk that still has live buffers is free again:
// joined with the holes beside it, and given back to the chunk's unused end when it reaches it.
void addHole(Chunk& chunk, std::size_t offset, std::size_t size)
{
    for (std::size_t h = 0; h < chunk.holeCount;) {
        const Hole hole = chunk.holes[h];
        if (hole.offset + hole.size == offset || offset + size == hole.offset) {
            offset = std::min(offset, hole.offset);
            size += hole.size;
            chunk.holes[h] = chunk.holes[--chunk.holeCount];
            continue;  // the hole moved into slot h is looked at next
        }
        ++h;
    }
    if (offset + size == chunk.used) {
        chunk.used = offset;
        return;
    }
    if (chunk.holeCount < Chunk::kMostHoles) chunk.holes[chunk.holeCount++] = {offset, size};
}

// A buffer mapped on its own: one over half a chunk, or one made while its list of chunks was
// full.
struct OwnMapping {
    std::uintptr_t base;
    std::size_t size;
};

// The buffers mapped on their own that are live, under the chunks' lock. Never destroyed, like
// the lock.
std::vector<OwnMapping>& ownMappings()
{
    static std::vector<OwnMapping>* const mappings = new std::vector<OwnMapping>;
    return *mappings;
}

// A mapping of its own for a buffer of `bytes`, recorded so that its free unmaps it; under the
// chunks' lock.
void* mapOnItsOwn(std::size_t bytes, bool huge)
{
    const std::size_t size = roundUp(bytes, kHugePage);
    auto& mappings = ownMappings();
    // The one step that can throw, before the mapping.
    if (mappings.size() == mappings.capacity()) mappings.reserve(std::max<std::size_t>(8, 2 * mappings.size()));
    void* memory = mapChunk(size, huge);
    mappings.push_back({reinterpret_cast<std::uintptr_t>(memory), size});
    return memory;
}

// The chunk of `all` that holds address `at`; none.
Chunk* chunkHolding(Chunks& all, std::uintptr_t at)
{
    for (std::size_t i = 0; i < all.count; ++i)
        if (at >= all.chunk[i].base && at < all.chunk[i].base + kChunk) return &all.chunk[i];
    return nullptr;
}

// The buffer at `at` of `bytes` goes back to its chunk `chunk` of `all`: a hole while others
// live; with the last, the chunk is unmapped, or kept empty when it is the newest.
void freeInChunk(Chunks& all, Chunk& chunk, std::uintptr_t at, std::size_t bytes)
{
    if (--chunk.live > 0) {
        addHole(chunk, at - chunk.base, roundUp(bytes, kAlignment));
        return;
    }
    const auto i = static_cast<std::size_t>(&chunk - all.chunk.data());
    if (i + 1 == all.count) {
        chunk.used = 0;  // the newest chunk stays for the next burst
        chunk.holeCount = 0;
        return;
    }
    munmap(reinterpret_cast<void*>(chunk.base), kChunk);
    std::copy(all.chunk.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.chunk.begin() + static_cast<std::ptrdiff_t>(all.count),
              all.chunk.begin() + static_cast<std::ptrdiff_t>(i));
    --all.count;
}

}  // namespace

void* allocatePixelMemory(std::size_t bytes, PixelPages pages)
{
    const bool manyThreads = pages == PixelPages::manyThreads;
    if (bytes < (manyThreads ? kFromChunksOnManyThreads : kFromHeapBelow)) return ::operator new(bytes);
    const std::lock_guard<std::mutex> locked(chunkLock());
    const bool huge = bytes >= kHugePagesFrom || !manyThreads;
    Chunks& all = chunks(huge);
    const std::size_t size = roundUp(bytes, kAlignment);
    if (bytes > kChunk / 2) return mapOnItsOwn(bytes, huge);
    if (void* reused = fromHole(all, size)) return reused;
    const bool fits = all.count > 0 && all.chunk[all.count - 1].used + size <= kChunk;
    if (!fits && all.count == Chunks::kMost) return mapOnItsOwn(bytes, huge);
    if (!fits) {
        // Mapped before the list grows: a mapping that fails must leave no entry behind, or the
        // next buffer would be cut from address 0.
        const auto base = reinterpret_cast<std::uintptr_t>(mapChunk(kChunk, huge));
        all.chunk[all.count++] = {base, 0, 0, {}, 0};
    }
    Chunk& chunk = all.chunk[all.count - 1];
    void* memory = reinterpret_cast<void*>(chunk.base + chunk.used);
    chunk.used += size;
    ++chunk.live;
    return memory;
}

// How a buffer was made is found in the records above, not worked out again from the pages of
// the work that frees it: a chunk holds it, or it has a mapping of its own, or else it came
// from the heap (every buffer under 128 KiB, and those under 256 KiB made for fewThreads).
void freePixelMemory(void* memory, std::size_t bytes)
{
    if (!memory) return;
    if (bytes < kFromChunksOnManyThreads) {
        ::operator delete(memory);
        return;
    }
    std::unique_lock<std::mutex> locked(chunkLock());
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    for (Chunks* all : {&chunks(false), &chunks(true)}) {
        if (Chunk* chunk = chunkHolding(*all, at)) {
            freeInChunk(*all, *chunk, at, bytes);
            return;
        }
    }
    auto& mappings = ownMappings();
    const auto own = std::find_if(mappings.begin(), mappings.end(), [at](const OwnMapping& m) { return m.base == at; });
    if (own != mappings.end()) {
        const std::size_t size = own->size;
        mappings.erase(own);
        locked.unlock();
        munmap(memory, size);
        return;
    }
    locked.unlock();
    ::operator delete(memory);
}
