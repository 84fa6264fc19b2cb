#include "platform/ordered_work.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/work_threads.h"

void runThenTellInOrder(std::size_t count, int together, const std::function<void(std::size_t)>& work,
                        const std::function<void(std::size_t)>& tell)
{
    if (count <= 1 || together <= 1) {
        for (std::size_t n = 0; n < count; ++n) {
            work(n);
            tell(n);
        }
        return;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<bool> ended(count, false);  // each work's, set under the lock once it has ended
    bool allEnded = false;
    std::exception_ptr failure;
    {
        // The pool is driven from a thread of its own, so that this one is free to tell; it is
        // joined before the telling's end, also when a tell throws.
        const std::jthread worker([&] {
            try {
                runInParallel(count, together, [&](std::size_t n) {
                    work(n);
                    const std::lock_guard<std::mutex> locked(lock);
                    ended[n] = true;
                    changed.notify_all();
                });
            } catch (...) {
                failure = std::current_exception();  // handed on as it is, below
            }
            const std::lock_guard<std::mutex> locked(lock);
            allEnded = true;
            changed.notify_all();
        });
        for (std::size_t n = 0; n < count; ++n) {
            {
                std::unique_lock<std::mutex> locked(lock);
                changed.wait(locked, [&] { return ended[n] || allEnded; });
                if (!ended[n]) break;
            }
            tell(n);
        }
    }
    if (failure) std::rethrow_exception(failure);
}
