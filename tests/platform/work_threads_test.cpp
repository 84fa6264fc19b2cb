#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

#include "platform/work_threads.h"

namespace {

// Each task exactly once, for any number of threads and tasks, calls within tasks included: the
// helpers are shared by all calls, and a call that finds none free works on its own.
TEST(WorkThreads, EveryTaskRunsOnceAlsoInNestedCalls)
{
    for (const int threads : {1, 2, 7, 64}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{300}}) {
            std::vector<std::atomic<int>> runs(count * 10);
            runInParallel(count, threads, [&](std::size_t outer) {
                runInParallel(10, threads, [&](std::size_t inner) { ++runs[outer * 10 + inner]; });
            });
            for (std::size_t i = 0; i < runs.size(); ++i)
                ASSERT_EQ(runs[i], 1) << threads << " threads, " << count << " tasks, task " << i;
        }
    }
}

#if !defined(_WIN32)
// A forked child has none of its parent's parked helpers; its parallel work must still finish.
TEST(WorkThreads, AForkedChildStartsHelpersOfItsOwn)
{
    runInParallel(8, 8, [](std::size_t) {});  // the parent's helpers are parked now
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> done{0};
        runInParallel(8, 8, [&](std::size_t) { ++done; });
        _exit(done == 8 ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child's parallel work never finished";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

}  // namespace
