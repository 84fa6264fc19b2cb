#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

}  // namespace
