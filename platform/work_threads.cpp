#include "platform/work_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task)
{
    const std::size_t helpers = std::min(count, static_cast<std::size_t>(std::max(threads, 1))) - (count > 0);
    if (helpers == 0) {
        for (std::size_t i = 0; i < count; ++i) task(i);
        return;
    }
    // Tasks are taken in index order from one counter, so the early ones start first.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) task(i);
    };
    std::vector<std::jthread> started;
    started.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) started.emplace_back(work);
    work();
}

int hardwareThreads()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
