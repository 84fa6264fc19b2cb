#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>

#endif

#include "platform/ordered_work.h"
#include "platform/work_threads.h"

namespace {

using Task = std::function<void(std::size_t)>;

// The calls a task may make within another call, by name.
const struct NestedCall {
    const char* name;
    void (*run)(std::size_t count, int threads, const Task& task);
} kNestedCalls[] = {
    {"in parallel", [](std::size_t count, int threads, const Task& task) { runInParallel(count, threads, task); }},
    {"on free threads", [](std::size_t count, int threads, const Task& task) { runOnFreeThreads(count, threads, task); }},
    {"on free threads, never waiting",
     [](std::size_t count, int threads, const Task& task) { runOnFreeThreads(count, threads, task, Tasks::neverWait); }},
};

// Each task exactly once, for any number of threads and tasks, calls within tasks included: the
// helpers are shared by all calls, and a call that finds none free works on its own.
// The nested calls either start helpers (runInParallel) or take only free ones; a thread
// waiting for its own nested call runs tasks of the others that never wait.
TEST(WorkThreads, EveryTaskRunsOnceAlsoInNestedCalls)
{
    for (const NestedCall& nested : kNestedCalls) {
        for (const int threads : {1, 2, 7, 64}) {
            for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{300}}) {
                std::vector<std::atomic<int>> runs(count * 10);
                runInParallel(count, threads, [&](std::size_t outer) {
                    nested.run(10, threads, [&](std::size_t inner) { ++runs[outer * 10 + inner]; });
                });
                for (std::size_t i = 0; i < runs.size(); ++i)
                    ASSERT_EQ(runs[i], 1) << threads << " threads, " << count << " tasks, task " << i << ", "
                                          << nested.name;
            }
        }
    }
}

// A thread whose own call has only a helper's last task left runs, meanwhile, tasks of another
// call that never wait: here the other call's tasks hold on until one of them has run on that
// thread, and the helper's task until then too (each at most 5 s).
TEST(WorkThreads, AThreadWaitingForItsHelpersRunsTasksThatNeverWait)
{
    runInParallel(2, 2, [](std::size_t) {});  // a helper at least, parked after
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> ranOnCaller{false};
    std::atomic<bool> helperAtWork{false};
    std::atomic<bool> otherCallBegun{false};
    // More tasks and threads than there are parked helpers, so the other call stays open to
    // threads that come free.
    std::vector<std::atomic<int>> otherRuns(static_cast<std::size_t>(freeThreads()) + 8);
    const auto holdUntil = [](const std::atomic<bool>& flag) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    };
    std::thread other;
    runOnFreeThreads(2, 2, [&](std::size_t) {
        if (std::this_thread::get_id() != caller) {
            helperAtWork = true;
            holdUntil(ranOnCaller);
            return;
        }
        other = std::thread([&] {
            runOnFreeThreads(otherRuns.size(), static_cast<int>(otherRuns.size()), [&](std::size_t i) {
                ++otherRuns[i];
                otherCallBegun = true;
                if (std::this_thread::get_id() == caller) ranOnCaller = true;
                holdUntil(ranOnCaller);
            }, Tasks::neverWait);
        });
        holdUntil(otherCallBegun);
        holdUntil(helperAtWork);
    });
    other.join();
    EXPECT_TRUE(ranOnCaller);
    for (std::size_t i = 0; i < otherRuns.size(); ++i) ASSERT_EQ(otherRuns[i], 1) << "task " << i;
}

// A call on free threads gets helpers, parked ones or those that come back from the tasks of
// other calls while it still has tasks to start, and never more than its threads.
TEST(WorkThreads, ACallOnFreeThreadsGetsHelpersUpToItsThreads)
{
    std::atomic<bool> opened{false};
    std::vector<std::atomic<int>> runs(200);
    std::mutex noting;
    std::set<std::thread::id> workers;
    runInParallel(4, 4, [&](std::size_t outer) {
        if (outer != 0) {
            while (!opened) std::this_thread::yield();  // busy until the call below has begun
            return;
        }
        runOnFreeThreads(runs.size(), 4, [&](std::size_t i) {
            opened = true;
            ++runs[i];
            const auto others = [&] {
                const std::lock_guard<std::mutex> noted(noting);
                workers.insert(std::this_thread::get_id());
                return workers.size() > 1;
            };
            // The first task waits for another thread to take tasks of this call (at most 5 s).
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (i == 0 && !others() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            others();
        });
    });
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "task " << i;
    EXPECT_GT(workers.size(), 1u);
    EXPECT_LE(workers.size(), 4u);
}

// Helpers started ahead are parked and counted: a call of as many threads takes them instead of
// starting more, and asking for fewer starts none.
TEST(WorkThreads, HelpersStartedAheadAreFreeAndReused)
{
    const int before = freeThreads();
    startHelpers(before + 4);
    EXPECT_EQ(freeThreads(), before + 3);
    startHelpers(2);
    EXPECT_EQ(freeThreads(), before + 3);
    std::vector<std::atomic<int>> runs(64);
    runInParallel(runs.size(), before + 4, [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "task " << i;
    EXPECT_EQ(freeThreads(), before + 3);
}

// Calls of tiny tasks on more threads than the tasks keep, often, finishing before the helpers
// handed them have picked them up, and take those back. From several threads at once, every task
// still runs once, and afterwards every helper is free again: calls on free threads start none,
// and the last one gets as many as ran at once at first (its tasks wait for each other, at most
// 5 s).
TEST(WorkThreads, HelpersTakenBackFromCallsDoneWithoutThemServeTheNext)
{
    // Eight tasks that wait until all eight are running: true when they were, false when one
    // gave up waiting (and then all of them do).
    const auto eightAtOnce = [](const NestedCall& call) {
        std::atomic<int> inside{0};
        std::atomic<bool> gaveUp{false};
        call.run(8, 8, [&](std::size_t) {
            ++inside;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (inside < 8 && !gaveUp)
                if (std::chrono::steady_clock::now() > until) gaveUp = true;
                else std::this_thread::yield();
        });
        return !gaveUp;
    };
    ASSERT_TRUE(eightAtOnce(kNestedCalls[0]));  // seven helpers at least, parked after
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&wrong] {
            for (int call = 0; call < 2000; ++call) {
                std::atomic<int> runs[3]{};
                runOnFreeThreads(3, 8, [&](std::size_t i) { ++runs[i]; });
                for (const std::atomic<int>& r : runs) wrong += r != 1;
            }
        });
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(eightAtOnce(kNestedCalls[1]));
}

// A task that throws ends as an exception on the caller, after every started task has ended,
// never as std::terminate on a helper. Whatever the threads, it is the exception of the lowest
// index that throws, as with one thread; tasks after it may or may not have run, those before
// it all have.
TEST(WorkThreads, AThrowIsRethrownOnTheCallerLowestIndexFirst)
{
    const struct {
        const char* name;
        std::vector<std::size_t> throwing;  // the indices whose task throws
        std::size_t expected;
    } cases[] = {
        {"the first task", {0}, 0},
        {"one in the middle", {37}, 37},
        {"the last task", {99}, 99},
        {"several, the lowest wins", {80, 12, 13, 60}, 12},
    };
    for (const auto& c : cases) {
        for (const int threads : {1, 4, 64}) {
            const std::string shown = std::string(c.name) + ", " + std::to_string(threads) + " threads";
            std::vector<std::atomic<int>> runs(100);
            std::atomic<int> running{0};  // tasks started and not yet ended
            const auto task = [&](std::size_t i) {
                ++runs[i];
                ++running;
                for (const std::size_t bad : c.throwing) {
                    if (i != bad) continue;
                    --running;
                    // bad_alloc for the first index, so both kinds travel to the caller.
                    if (bad == c.throwing.front()) throw std::bad_alloc();
                    throw std::runtime_error("task " + std::to_string(i));
                }
                --running;
            };
            std::size_t caught = 1000;
            try {
                runInParallel(runs.size(), threads, task);
            } catch (const std::bad_alloc&) {
                caught = c.throwing.front();
            } catch (const std::runtime_error& e) {
                caught = std::stoul(std::string(e.what()).substr(5));
            }
            EXPECT_EQ(caught, c.expected) << shown;
            EXPECT_EQ(running, 0) << shown << ": tasks still running when the caller saw the throw";
            for (std::size_t i = 0; i < runs.size(); ++i) {
                ASSERT_LE(runs[i], 1) << shown << ", task " << i;
                if (i <= c.expected) {
                    ASSERT_EQ(runs[i], 1) << shown << ", task " << i;
                }
            }
            if (threads == 1 && c.expected + 1 < runs.size()) {
                EXPECT_EQ(runs[c.expected + 1], 0) << shown << ": ran past the throw";
            }
        }
    }
}

// A throw in a nested call reaches the outer task, which may handle it like any other failure.
TEST(WorkThreads, AThrowInANestedCallReachesTheOuterTask)
{
    std::vector<int> handled(8, 0);
    runInParallel(handled.size(), 8, [&](std::size_t outer) {
        try {
            runInParallel(10, 8, [outer](std::size_t inner) {
                if (inner == outer) throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
            handled[outer] = 1;
        }
    });
    EXPECT_EQ(handled, std::vector<int>(8, 1));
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

// Work ending out of order is told in order, each after its work has ended, all on the calling
// thread; a work that throws ends the telling before it, and its exception reaches the caller.
TEST(WorkThreads, WorkIsToldInOrderOnTheCallingThread)
{
    for (const int together : {1, 2, 5}) {
        for (const std::size_t throwing : {std::size_t{99}, std::size_t{4}}) {
            constexpr std::size_t kCount = 9;
            std::vector<std::atomic<bool>> ended(kCount);
            std::vector<std::size_t> told;
            bool toldBeforeItEnded = false, toldElsewhere = false;
            const std::thread::id caller = std::this_thread::get_id();
            const auto run = [&] {
                runThenTellInOrder(
                    kCount, together,
                    [&](std::size_t n) {
                        // Every third work takes longer, so that later ones end first.
                        std::this_thread::sleep_for(std::chrono::milliseconds(n % 3 == 0 ? 15 : 1));
                        if (n == throwing) throw std::runtime_error("work " + std::to_string(n));
                        ended[n] = true;
                    },
                    [&](std::size_t n) {
                        told.push_back(n);
                        toldBeforeItEnded = toldBeforeItEnded || !ended[n];
                        toldElsewhere = toldElsewhere || std::this_thread::get_id() != caller;
                    });
            };
            const std::string shown = "together " + std::to_string(together) + ", work " + std::to_string(throwing) + " throwing";
            std::vector<std::size_t> expected;
            if (throwing < kCount) {
                try {
                    run();
                    ADD_FAILURE() << shown << ": nothing thrown";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "work 4") << shown;
                }
                expected = {0, 1, 2, 3};
            } else {
                run();
                expected = {0, 1, 2, 3, 4, 5, 6, 7, 8};
            }
            EXPECT_EQ(told, expected) << shown;
            EXPECT_FALSE(toldBeforeItEnded) << shown;
            EXPECT_FALSE(toldElsewhere) << shown;
        }
    }
}

}  // namespace
