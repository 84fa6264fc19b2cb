#pragma once
#include <cstddef>
#include <functional>

// Process-wide state: a pool of helper threads, started on first use and parked between calls,
// because starting a dozen threads costs as much as a whole small job. It holds no work and no
// run data between calls; a forked child starts with an empty pool.

// Runs task(0) to task(count - 1), each at most once, on up to `threads` threads (the calling
// one among them) and returns when every task started has ended. What callers may rely on:
// - Tasks start in index order (a task starts only after every lower index has started); which
//   thread runs which index is not fixed, and several run at once. With one thread, or one
//   task, they all run in order on the caller's thread.
// - When it returns, everything the tasks wrote is visible to the caller.
// - Each task runs with the caller's pixel pages (platform/pixel_pages.h), on any thread.
// - A task that throws stops the start of further tasks; those already started run to their
//   end, and then the exception of the lowest index that threw is rethrown on the caller. Every
//   lower index has run by then, so it is the exception one thread would have met first.
void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task);

// runInParallel on threads that are free: the helpers parked now, and those that come back
// from other calls while tasks of this one are still to start, up to `threads` in all with the
// caller. It never starts a thread, so work nested in a parallel step (one file's deflate while
// other files are written) takes the threads the step leaves idle and never more than the run
// started. The same promises as runInParallel otherwise.
//
// Tasks that `neverWait` promise to make no parallel call of their own and to wait for nothing
// another task holds: a thread whose own call has only its helpers' last tasks left to wait for
// runs such tasks of other calls meanwhile (twelve files deflated at once, each file's thread
// otherwise idle while a helper finishes that file's last part). They may use state kept by
// their thread (a deflate state, a buffer) as long as no task that waits uses it too.
enum class Tasks { mayWait, neverWait };
void runOnFreeThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& task,
                      Tasks tasks = Tasks::mayWait);

// The helpers parked at this moment: how many threads a runOnFreeThreads call made now would get
// besides the caller's, a snapshot that may change at once. For sizing work to what is free.
int freeThreads();

// Starts helpers, parked, until the pool has threads - 1 of them (none when it has that many):
// work nested in a step of fewer tasks than threads (one big file written beside a few small
// ones) then finds the rest of the run's threads free. A helper that cannot be started is left
// out.
void startHelpers(int threads);

// The threads worth using for work of `units`: one for every `perThread` of them, at least one
// and at most `most`. Waking a helper costs tens of microseconds, more than small work takes.
int threadsForWork(std::size_t units, std::size_t perThread, int most);

// The threads the machine runs at once; at least 1.
int hardwareThreads();
