#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <new>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "platform/pixel_memory.h"

namespace {

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// Big buffers come from shared chunks; a chunk that cannot be mapped (an address-space limit,
// a full machine) is std::bad_alloc, and the buffers asked for once memory is back are real.
void failAChunkThenAllocate()
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit before = limit;
    // Room for what the process holds, not for a new 32 MiB chunk.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(3);
    std::fclose(statm);
    limit.rlim_cur = pages * 4096 + (std::size_t{8} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
    bool refused = false;
    try {
        allocatePixelMemory(std::size_t{1} << 20);
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    if (!refused) std::_Exit(5);
    if (setrlimit(RLIMIT_AS, &before) != 0) std::_Exit(6);
    for (int i = 0; i < 3; ++i) {
        void* memory = allocatePixelMemory(std::size_t{1} << 20);
        if (memory == nullptr) std::_Exit(7);
        std::memset(memory, 0x5A, std::size_t{1} << 20);
    }
    std::_Exit(0);
}
#endif

TEST(PixelMemoryDeathTest, AChunkThatCannotBeMappedLeavesTheNextBuffersSound)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no address-space limit to set";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit would leave";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(failAChunkThenAllocate(), testing::ExitedWithCode(0), "");
#endif
}

// A buffer freed while others of its chunk live gives its space to the next buffers that fit
// in it, first: a file's bytes freed once decoded, then a grid and two coverage maps.
TEST(PixelMemory, AFreedBuffersSpaceIsHandedOutAgain)
{
    constexpr std::size_t kKiB = 1024;
    void* before = allocatePixelMemory(300 * kKiB);
    void* bytes = allocatePixelMemory(768 * kKiB);
    void* pixels = allocatePixelMemory(1024 * kKiB);
    freePixelMemory(bytes, 768 * kKiB);
    void* grid = allocatePixelMemory(512 * kKiB);
    void* thereA = allocatePixelMemory(256 * kKiB);
    EXPECT_EQ(grid, bytes);
    EXPECT_EQ(thereA, static_cast<char*>(bytes) + 512 * kKiB);
    freePixelMemory(thereA, 256 * kKiB);
    freePixelMemory(grid, 512 * kKiB);
    freePixelMemory(pixels, 1024 * kKiB);
    freePixelMemory(before, 300 * kKiB);
}

// Buffers made and freed in any order never share a byte: each keeps the pattern written into
// it while others come and go, holes are joined and cut again, on several chunks; buffers of a
// few MiB alone, and mixed with bigger ones, from chunks of both sizes of page as the choice
// between them changes, and those of 128 to 256 KiB from the heap or from the chunks as it does.
TEST(PixelMemory, BuffersMadeAndFreedInAnyOrderNeverOverlap)
{
    for (const std::size_t spread : {std::size_t{3} << 20, std::size_t{10} << 20}) {
        setPixelMemoryThreads(spread > (std::size_t{3} << 20) ? 8 : 1);
        struct Live {
            unsigned char* memory;
            std::size_t bytes;
            unsigned char mark;
        };
        std::vector<Live> live;
        std::uint32_t state = 12345;
        const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        const auto intact = [](const Live& b) {
            for (const std::size_t at : {std::size_t{0}, b.bytes / 2, b.bytes - 1})
                if (b.memory[at] != b.mark) return false;
            return true;
        };
        for (int step = 0; step < 400; ++step) {
            if (!live.empty() && (next() % 5 < 2 || live.size() > 24)) {
                const std::size_t k = next() % live.size();
                ASSERT_TRUE(intact(live[k])) << "step " << step;
                freePixelMemory(live[k].memory, live[k].bytes);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            if (step % 50 == 0) setPixelMemoryThreads(static_cast<int>(next() % 4));  // the choice changes as buffers live
            const std::size_t bytes = (std::size_t{128} << 10) + next() % spread;
            auto* memory = static_cast<unsigned char*>(allocatePixelMemory(bytes));
            for (const Live& b : live)
                ASSERT_TRUE(memory + bytes <= b.memory || b.memory + b.bytes <= memory) << "step " << step;
            const auto mark = static_cast<unsigned char>(step);
            std::memset(memory, mark, bytes);
            live.push_back({memory, bytes, mark});
            for (const Live& b : live) ASSERT_TRUE(intact(b)) << "step " << step;
        }
        for (const Live& b : live) freePixelMemory(b.memory, b.bytes);
    }
    setPixelMemoryThreads(1);
}

}  // namespace

#if defined(__linux__)
namespace {

// Whether the kernel may back the mapping that holds `address` with 2 MiB pages (smaps'
// THPeligible); nothing when the mapping is not found.
std::optional<bool> mayHaveHugePages(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0) return line.find('1') != std::string::npos;
    }
    return std::nullopt;
}

// In a run on three or more threads, buffers under 4 MiB are kept to 4 KiB pages and bigger ones
// offered 2 MiB pages (where the system gives them at all); on one or two threads every buffer
// is. Buffers made under one choice are freed whole under the other.
TEST(PixelMemory, BuffersOfAFewMiBTakeSmallPagesOnlyOnManyThreads)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    void* probe = allocatePixelMemory(8 * kMiB);
    const std::optional<bool> systemGivesThem = mayHaveHugePages(probe);
    freePixelMemory(probe, 8 * kMiB);
    ASSERT_TRUE(systemGivesThem);
    if (!*systemGivesThem) GTEST_SKIP() << "this system gives no 2 MiB pages";
    const std::size_t sizes[] = {kMiB, 3 * kMiB + kMiB / 2, 4 * kMiB, 8 * kMiB, 20 * kMiB};
    std::vector<std::pair<void*, std::size_t>> kept;
    for (const int threads : {1, 2, 3, 15}) {
        const PixelMemoryThreads madeOn(threads);
        for (const std::size_t bytes : sizes) {
            void* memory = allocatePixelMemory(bytes);
            std::memset(memory, threads, bytes);
            const bool huge = bytes >= 4 * kMiB || threads < 3;
            EXPECT_EQ(mayHaveHugePages(memory), std::optional<bool>(huge)) << bytes << " bytes, " << threads << " threads";
            kept.emplace_back(memory, bytes);
        }
    }
    // The number before is back once a setting goes.
    EXPECT_EQ(setPixelMemoryThreads(1), 1);
    for (const auto& [memory, bytes] : kept) freePixelMemory(memory, bytes);
    // Freed into the chunks they came from: the space is handed out again from there.
    const PixelMemoryThreads madeOn(15);
    void* again = allocatePixelMemory(kMiB);
    EXPECT_EQ(mayHaveHugePages(again), std::optional<bool>(false));
    freePixelMemory(again, kMiB);
}

// On many threads buffers from 128 KiB on are cut from the chunks, one after the other, where
// the heap would map each on its own.
TEST(PixelMemory, OnManyThreadsBuffersOf128KiBAndMoreShareTheChunks)
{
    constexpr std::size_t kBytes = std::size_t{192} << 10;
    const PixelMemoryThreads madeOn(15);
    void* first = allocatePixelMemory(kBytes);
    void* second = allocatePixelMemory(kBytes);
    EXPECT_EQ(second, static_cast<char*>(first) + kBytes);
    freePixelMemory(second, kBytes);
    freePixelMemory(first, kBytes);
}

}  // namespace
#endif
