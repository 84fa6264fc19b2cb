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
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/pixel_memory.h"
#include "platform/work_threads.h"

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
        allocatePixelMemory(std::size_t{1} << 20, PixelPages::fewThreads);
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    if (!refused) std::_Exit(5);
    if (setrlimit(RLIMIT_AS, &before) != 0) std::_Exit(6);
    for (int i = 0; i < 3; ++i) {
        void* memory = allocatePixelMemory(std::size_t{1} << 20, PixelPages::fewThreads);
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
    constexpr PixelPages kPages = PixelPages::fewThreads;
    void* before = allocatePixelMemory(300 * kKiB, kPages);
    void* bytes = allocatePixelMemory(768 * kKiB, kPages);
    void* pixels = allocatePixelMemory(1024 * kKiB, kPages);
    freePixelMemory(bytes, 768 * kKiB);
    void* grid = allocatePixelMemory(512 * kKiB, kPages);
    void* thereA = allocatePixelMemory(256 * kKiB, kPages);
    EXPECT_EQ(grid, bytes);
    EXPECT_EQ(thereA, static_cast<char*>(bytes) + 512 * kKiB);
    freePixelMemory(thereA, 256 * kKiB);
    freePixelMemory(grid, 512 * kKiB);
    freePixelMemory(pixels, 1024 * kKiB);
    freePixelMemory(before, 300 * kKiB);
}

// Buffers made and freed in any order never share a byte: each keeps the pattern written into
// it while others come and go, holes are joined and cut again, on several chunks; buffers of a
// few MiB alone, and mixed with bigger ones, from chunks of both sizes of page as the pages asked
// for change, and those of 128 to 256 KiB from the heap or from the chunks as they do.
TEST(PixelMemory, BuffersMadeAndFreedInAnyOrderNeverOverlap)
{
    for (const std::size_t spread : {std::size_t{3} << 20, std::size_t{10} << 20}) {
        PixelPages pages = spread > (std::size_t{3} << 20) ? PixelPages::manyThreads : PixelPages::fewThreads;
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
            if (step % 50 == 0) pages = pixelPagesFor(static_cast<int>(next() % 4));  // they change as buffers live
            const std::size_t bytes = (std::size_t{128} << 10) + next() % spread;
            auto* memory = static_cast<unsigned char*>(allocatePixelMemory(bytes, pages));
            for (const Live& b : live)
                ASSERT_TRUE(memory + bytes <= b.memory || b.memory + b.bytes <= memory) << "step " << step;
            const auto mark = static_cast<unsigned char>(step);
            std::memset(memory, mark, bytes);
            live.push_back({memory, bytes, mark});
            for (const Live& b : live) ASSERT_TRUE(intact(b)) << "step " << step;
        }
        for (const Live& b : live) freePixelMemory(b.memory, b.bytes);
    }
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

// Whether this system gives 2 MiB pages at all, as a big buffer for few threads shows: nothing
// when /proc does not say.
std::optional<bool> systemGivesHugePages()
{
    constexpr std::size_t bytes = std::size_t{8} << 20;
    void* probe = allocatePixelMemory(bytes, PixelPages::fewThreads);
    const std::optional<bool> gives = mayHaveHugePages(probe);
    freePixelMemory(probe, bytes);
    return gives;
}

// For work on three or more threads, buffers under 4 MiB are kept to 4 KiB pages and bigger ones
// offered 2 MiB pages (where the system gives them at all); on one or two threads every buffer
// is. Buffers made for one are freed whole, in any order.
TEST(PixelMemory, BuffersOfAFewMiBTakeSmallPagesOnlyOnManyThreads)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::optional<bool> systemGivesThem = systemGivesHugePages();
    ASSERT_TRUE(systemGivesThem);
    if (!*systemGivesThem) GTEST_SKIP() << "this system gives no 2 MiB pages";
    const std::size_t sizes[] = {kMiB, 3 * kMiB + kMiB / 2, 4 * kMiB, 8 * kMiB, 20 * kMiB};
    std::vector<std::pair<void*, std::size_t>> kept;
    for (const int threads : {1, 2, 3, 15}) {
        for (const std::size_t bytes : sizes) {
            void* memory = allocatePixelMemory(bytes, pixelPagesFor(threads));
            std::memset(memory, threads, bytes);
            const bool huge = bytes >= 4 * kMiB || threads < 3;
            EXPECT_EQ(mayHaveHugePages(memory), std::optional<bool>(huge)) << bytes << " bytes, " << threads << " threads";
            kept.emplace_back(memory, bytes);
        }
    }
    for (const auto& [memory, bytes] : kept) freePixelMemory(memory, bytes);
    // Freed into the chunks they came from: the space is handed out again from there.
    void* again = allocatePixelMemory(kMiB, PixelPages::manyThreads);
    EXPECT_EQ(mayHaveHugePages(again), std::optional<bool>(false));
    freePixelMemory(again, kMiB);
}

// For many threads buffers from 128 KiB on are cut from the chunks, one after the other, where
// the heap would map each on its own.
TEST(PixelMemory, OnManyThreadsBuffersOf128KiBAndMoreShareTheChunks)
{
    constexpr std::size_t kBytes = std::size_t{192} << 10;
    void* first = allocatePixelMemory(kBytes, PixelPages::manyThreads);
    void* second = allocatePixelMemory(kBytes, PixelPages::manyThreads);
    EXPECT_EQ(second, static_cast<char*>(first) + kBytes);
    freePixelMemory(second, kBytes);
    freePixelMemory(first, kBytes);
}

// Whether any mapping holds the page that starts at `page`.
bool mapped(void* page)
{
    unsigned char resident = 0;
    return mincore(page, 1, &resident) == 0 || errno != ENOMEM;
}

// With both lists of chunks full, every buffer still comes from somewhere sound and goes back
// the way it came: one that would have been cut from a chunk gets a mapping of its own, which
// its free unmaps, a buffer of 128 to 256 KiB for many threads among them (once handed to the
// heap's free, as the size alone would say for few threads).
TEST(PixelMemory, AFullChunkTableMapsBuffersOnTheirOwnAndFreesThemSo)
{
    constexpr std::size_t kKiB = 1024, kMiB = kKiB * kKiB;
    // Eight of these a chunk of 4 KiB pages, two of these a chunk of 2 MiB pages; more than the
    // lists hold, in case chunks of earlier work are still listed. Never written: no memory.
    std::vector<std::pair<void*, std::size_t>> filling;
    for (int i = 0; i < 64 * 9; ++i) filling.emplace_back(allocatePixelMemory(4 * kMiB - 64, PixelPages::manyThreads), 4 * kMiB - 64);
    for (int i = 0; i < 64 * 3; ++i) filling.emplace_back(allocatePixelMemory(16 * kMiB, PixelPages::fewThreads), 16 * kMiB);
    const struct {
        PixelPages pages;
        std::size_t bytes;
        bool ownMapping;  // else from the heap
    } cases[] = {
        {PixelPages::manyThreads, 192 * kKiB, true},  {PixelPages::manyThreads, 1 * kMiB + 3, true},
        {PixelPages::manyThreads, 6 * kMiB, true},    {PixelPages::fewThreads, 300 * kKiB, true},
        {PixelPages::fewThreads, 192 * kKiB, false},  {PixelPages::manyThreads, 100 * kKiB, false},
    };
    std::vector<unsigned char*> live;
    for (const auto& c : cases) {
        auto* memory = static_cast<unsigned char*>(allocatePixelMemory(c.bytes, c.pages));
        std::memset(memory, static_cast<int>(live.size()) + 1, c.bytes);
        live.push_back(memory);
    }
    for (std::size_t n = 0; n < live.size(); ++n) {
        const auto& c = cases[n];
        const std::string shown = std::to_string(c.bytes) + " bytes, case " + std::to_string(n);
        for (const std::size_t at : {std::size_t{0}, c.bytes - 1}) EXPECT_EQ(live[n][at], n + 1) << shown;
        if (c.ownMapping) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(live[n]) % (2 * kMiB), 0u) << shown;
        }
        freePixelMemory(live[n], c.bytes);
        if (c.ownMapping) {
            EXPECT_FALSE(mapped(live[n])) << shown << ": its mapping is gone with it";
        }
    }
    for (const auto& [memory, bytes] : filling) freePixelMemory(memory, bytes);
    // The lists take buffers again.
    void* first = allocatePixelMemory(192 * kKiB, PixelPages::manyThreads);
    void* second = allocatePixelMemory(192 * kKiB, PixelPages::manyThreads);
    EXPECT_EQ(second, static_cast<char*>(first) + 192 * kKiB);
    freePixelMemory(second, 192 * kKiB);
    freePixelMemory(first, 192 * kKiB);
}

// Two jobs side by side, on two threads and on fifteen: each sets the pages of its own work, and
// the first to begin ends first. Each job's buffers take its pages throughout, made on its own
// thread or by the helpers of its parallel steps, which run tasks of both jobs in turn.
TEST(PixelMemory, JobsSideBySideEachKeepTheirOwnPages)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::optional<bool> systemGivesThem = systemGivesHugePages();
    ASSERT_TRUE(systemGivesThem);
    if (!*systemGivesThem) GTEST_SKIP() << "this system gives no 2 MiB pages";
    // Whether the buffers of 1 MiB that a step on `threads` threads makes may have 2 MiB pages,
    // one a task, and the one made on the job's own thread first.
    const auto hugePagesOfAStep = [](int threads) {
        std::vector<std::optional<bool>> huge(9);
        PixelVector<std::uint8_t> own(kMiB);
        huge[0] = mayHaveHugePages(own.data());
        runInParallel(huge.size() - 1, threads, [&huge](std::size_t n) {
            PixelVector<std::uint8_t> buffer(kMiB, std::uint8_t{1});
            huge[n + 1] = mayHaveHugePages(buffer.data());
        });
        return huge;
    };
    std::atomic<int> step{0};
    const auto reach = [&step](int s) {
        for (int now = step.load(); now < s; now = step.load()) step.wait(now);
    };
    const auto pass = [&step](int s) {
        step = s;
        step.notify_all();
    };
    const std::vector<std::optional<bool>> allHuge(9, true), noneHuge(9, false);
    std::thread few([&] {
        std::optional<PixelPagesForWork> job(std::in_place, pixelPagesFor(2));
        pass(1);
        reach(2);
        EXPECT_EQ(hugePagesOfAStep(2), allHuge) << "two threads, beside fifteen";
        pass(3);
        reach(4);
        job.reset();
        pass(5);
    });
    std::thread many([&] {
        reach(1);
        std::optional<PixelPagesForWork> job(std::in_place, pixelPagesFor(15));
        pass(2);
        reach(3);
        EXPECT_EQ(hugePagesOfAStep(15), noneHuge) << "fifteen threads, beside two";
        pass(4);
        reach(5);
        EXPECT_EQ(hugePagesOfAStep(15), noneHuge) << "fifteen threads, after the other job's end";
        job.reset();
        EXPECT_EQ(hugePagesOfAStep(15), allHuge) << "after the job: no step's pages";
    });
    few.join();
    many.join();
}

}  // namespace
#endif
