#pragma once
#include <cstddef>
#include <functional>

// Runs task(0) to task(count - 1), each exactly once, on up to `threads` threads (the calling
// one among them) and returns when all are done. With one thread, or one task, they run in
// order on the caller's thread. A task must not throw.
void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task);

// The threads the machine runs at once; at least 1.
int hardwareThreads();
