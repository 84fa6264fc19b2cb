#pragma once
#include <cstddef>
#include <functional>

// Runs task(0) to task(count - 1), each exactly once, on up to `threads` threads (the calling
// one among them) and returns when all are done. With one thread, or one task, they run in
// order on the caller's thread. A task must not throw.
void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task);

// The threads worth using for work of `units`: one for every `perThread` of them, at least one
// and at most `most`. Waking a helper costs tens of microseconds, more than small work takes.
int threadsForWork(std::size_t units, std::size_t perThread, int most);

// The threads the machine runs at once; at least 1.
int hardwareThreads();
