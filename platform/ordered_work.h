#pragma once
#include <cstddef>
#include <functional>

// Work side by side whose results are told one after the other: work(0) to work(count - 1) run
// on up to `together` threads of the pool (runInParallel), and tell(n) runs on the calling
// thread, for each n in order, as soon as work(n) and every work before it has ended. So what the
// workers found is printed from one thread, in the order given, while later work still runs.
// With one thread or one task, each work runs on the calling thread and is told at once.
// A work that throws ends the telling at the first work that did not end; the exception of the
// lowest index that threw is rethrown on the caller once every work started has ended.
void runThenTellInOrder(std::size_t count, int together, const std::function<void(std::size_t)>& work,
                        const std::function<void(std::size_t)>& tell);
