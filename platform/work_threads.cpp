#include "platform/work_threads.h"

#include "platform/pixel_pages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace {

struct Helper;

// The tasks of one call, shared by the calling thread and the helpers it took.
struct Crew {
    const std::function<void(std::size_t)>* task;
    std::size_t count;
    PixelPages pages = pixelPagesOfWork();  // the caller's, for its tasks on every thread
    std::size_t helpersWanted = 0;  // an open crew takes helpers that come free up to this many
    std::size_t helpersTaken = 0;   // under the pool's lock
    bool neverWait = false;         // its tasks may be run by a thread waiting for its own crew
    // The helpers handed this crew at the call (under the pool's lock): one that has not picked
    // it up by the time every task is taken is taken back, so the call never waits for a
    // helper that would only have found nothing left to do.
    std::vector<Helper*> handed{};
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> helpersAtWork{0};  // changed under the pool's lock
    std::condition_variable allBack{};
    // The first exception by task index; once a task has thrown, no further task starts.
    std::atomic<bool> stopped{false};
    std::mutex failing{};
    std::size_t failedAt = 0;  // under failing, with failure
    std::exception_ptr failure{};
};

// A helper thread: parked until a call hands it a crew. The helper picks the crew up by
// exchanging it for nullptr; the call takes it back the same way, so only one of them gets it.
struct Helper {
    std::atomic<Crew*> crew{nullptr};  // handed under the pool's lock, not picked up yet
    std::condition_variable wake;
};

// How long a thread watches for what it waits on before it parks: the steps of a run follow
// each other within a fraction of a millisecond, and a parked thread took up to several
// milliseconds to wake on a busy or virtual machine.
constexpr auto kWatchBeforeParking = std::chrono::microseconds(500);

// Spins until ready() or the watch is over; true when ready.
template <typename Ready>
bool watch(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kWatchBeforeParking;
    for (unsigned spin = 1;; ++spin) {
        if (ready()) return true;
        if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// Helper threads are started once and parked between calls: starting a dozen threads costs
// about half a millisecond, as much as a whole small job. The pool holds no work between
// calls; it is never destroyed, so parked helpers never see it go.
struct Pool {
    std::mutex lock;
    std::vector<Helper*> idle;
    // Crews of runOnFreeThreads that still have tasks to start and want more helpers: a helper
    // that comes back from its crew joins one of them before it parks.
    std::vector<Crew*> open;
    std::size_t started = 0;  // helpers in all, parked or at work
};

Pool* currentPool = nullptr;

Pool& pool()
{
    static const bool made = [] {
        currentPool = new Pool;
#if !defined(_WIN32)
        // A forked child has none of the parent's threads: it starts with an empty pool.
        pthread_atfork(nullptr, nullptr, [] { currentPool = new Pool; });
#endif
        return true;
    }();
    (void)made;
    return *currentPool;
}

// Tasks are taken in index order from one counter, so the early ones start first. The stop is
// looked at before an index is taken, never after: every index below one that threw has been
// taken before it and still runs.
void work(Crew& crew)
{
    const PixelPagesForWork pages(crew.pages);
    while (!crew.stopped.load(std::memory_order_relaxed)) {
        const std::size_t i = crew.next++;
        if (i >= crew.count) return;
        try {
            (*crew.task)(i);
        } catch (...) {
            // A thread boundary: the exception is kept whole, to be thrown again on the caller's thread.
            crew.stopped = true;
            const std::lock_guard<std::mutex> locked(crew.failing);
            if (!crew.failure || i < crew.failedAt) {
                crew.failure = std::current_exception();
                crew.failedAt = i;
            }
        }
    }
}

// An open crew with a task not yet taken and room for a helper, of tasks that never wait if
// asked for those only; or none. Under the pool's lock.
Crew* openCrewWanting(Pool& home, bool neverWaitOnly = false)
{
    for (Crew* crew : home.open)
        if ((crew->neverWait || !neverWaitOnly) && crew->next.load(std::memory_order_relaxed) < crew->count &&
            crew->helpersTaken < crew->helpersWanted)
            return crew;
    return nullptr;
}

// An open crew with a task not yet taken, of tasks that never wait if asked for those only, the
// helper (or waiting caller) counted in it; or none. Under the pool's lock.
Crew* takeOpenCrew(Pool& home, bool neverWaitOnly = false)
{
    Crew* crew = openCrewWanting(home, neverWaitOnly);
    if (!crew) return nullptr;
    ++crew->helpersAtWork;
    ++crew->helpersTaken;
    if (crew->helpersTaken == crew->helpersWanted) std::erase(home.open, crew);  // all it wants
    return crew;
}

void helperLoop(Pool* home, Helper* self)
{
    for (;;) {
        const auto handed = [self] { return self->crew.load(std::memory_order_acquire) != nullptr; };
        if (!watch(handed)) {
            std::unique_lock<std::mutex> locked(home->lock);
            self->wake.wait(locked, handed);
        }
        // Taken back since: the helper is idle again and waits for the next.
        Crew* crew = self->crew.exchange(nullptr, std::memory_order_acq_rel);
        while (crew) {
            work(*crew);
            const std::lock_guard<std::mutex> locked(home->lock);
            // The caller returns only after taking the lock once the last helper is back, so
            // crew is still there for this notification and not touched after it.
            if (--crew->helpersAtWork == 0) crew->allBack.notify_one();
            crew = takeOpenCrew(*home);
            if (!crew) home->idle.push_back(self);
        }
    }
}

// Hands the helper to the crew; under the pool's lock.
void join(Crew& crew, Helper* helper)
{
    ++crew.helpersAtWork;
    ++crew.helpersTaken;
    crew.handed.push_back(helper);
    helper->crew.store(&crew, std::memory_order_release);
    helper->wake.notify_one();
}

// A new helper thread, counted in the pool, for the caller to hand a crew or to park; none when
// it cannot be started. Under the pool's lock.
Helper* startHelper(Pool& home)
{
    Helper* helper = nullptr;
    try {
        helper = new Helper;
        std::thread(helperLoop, &home, helper).detach();
    } catch (const std::exception&) {
        delete helper;
        return nullptr;
    }
    ++home.started;
    return helper;
}

// Takes the crew back from the helpers handed it that have not picked it up (parked and not
// woken yet, or not given a core): they go to an open crew that still wants helpers, or else
// back to the idle ones; an idle helper is handed work only by a call, so one parked while a
// crew is open would leave that crew short. Under the pool's lock, once every task is taken.
void takeBack(Pool& home, Crew& crew)
{
    for (Helper* helper : crew.handed) {
        Crew* expected = &crew;
        if (!helper->crew.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) continue;
        --crew.helpersAtWork;
        if (Crew* open = openCrewWanting(home)) {
            join(*open, helper);
            if (open->helpersTaken == open->helpersWanted) std::erase(home.open, open);
            continue;
        }
        // Behind the helpers that came back from work: those are watching for the next call.
        home.idle.insert(home.idle.begin(), helper);
    }
    crew.handed.clear();
}

// Runs the crew on the calling thread and the helpers it has or gets, and waits for them.
void runCrew(Pool& home, Crew& crew, std::unique_lock<std::mutex>& locked)
{
    locked.unlock();
    work(crew);
    const auto allBack = [&crew] { return crew.helpersAtWork.load() == 0; };
    locked.lock();
    // No helper joins after this: the rest of its tasks are started or will not be.
    std::erase(home.open, &crew);
    takeBack(home, crew);
    // While helpers finish the last tasks, tasks of other calls that never wait are run here:
    // such a task ends without waiting for anything, so this thread is back soon after.
    while (!allBack()) {
        Crew* other = takeOpenCrew(home, true);
        if (!other) break;
        locked.unlock();
        work(*other);
        locked.lock();
        if (--other->helpersAtWork == 0) other->allBack.notify_one();
    }
    locked.unlock();
    watch(allBack);
    locked.lock();  // also waits for the last helper to let go of the lock after notifying
    crew.allBack.wait(locked, allBack);
    locked.unlock();
    if (crew.failure) std::rethrow_exception(crew.failure);
}

// How many helpers a call of `count` tasks on up to `threads` threads takes besides the caller.
std::size_t helpersFor(std::size_t count, int threads)
{
    return std::min(count, static_cast<std::size_t>(std::max(threads, 1))) - (count > 0);
}

// The tasks one after the other on the calling thread.
void runInTurn(std::size_t count, const std::function<void(std::size_t)>& task)
{
    for (std::size_t i = 0; i < count; ++i) task(i);
}

}  // namespace

void runInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task)
{
    const std::size_t helpers = helpersFor(count, threads);
    if (helpers == 0) return runInTurn(count, task);
    Crew crew{&task, count};
    Pool& home = pool();
    std::unique_lock<std::mutex> locked(home.lock);
    for (std::size_t n = 0; n < helpers; ++n) {
        Helper* helper = nullptr;
        if (!home.idle.empty()) {
            helper = home.idle.back();
            home.idle.pop_back();
        } else {
            // A thread that cannot be started leaves more of the work to the others.
            helper = startHelper(home);
            if (!helper) break;
        }
        join(crew, helper);
    }
    runCrew(home, crew, locked);
}

void runOnFreeThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& task, Tasks tasks)
{
    const std::size_t helpers = helpersFor(count, threads);
    if (helpers == 0) return runInTurn(count, task);
    Crew crew{&task, count};
    crew.helpersWanted = helpers;
    crew.neverWait = tasks == Tasks::neverWait;
    Pool& home = pool();
    std::unique_lock<std::mutex> locked(home.lock);
    while (crew.helpersTaken < helpers && !home.idle.empty()) {
        Helper* helper = home.idle.back();
        home.idle.pop_back();
        join(crew, helper);
    }
    if (crew.helpersTaken < helpers) home.open.push_back(&crew);
    runCrew(home, crew, locked);
}

void startHelpers(int threads)
{
    Pool& home = pool();
    const std::lock_guard<std::mutex> locked(home.lock);
    while (home.started + 1 < static_cast<std::size_t>(std::max(threads, 1))) {
        Helper* helper = startHelper(home);
        if (!helper) return;
        home.idle.push_back(helper);  // parks: it waits for a crew as one back from work does
    }
}

int freeThreads()
{
    Pool& home = pool();
    const std::lock_guard<std::mutex> locked(home.lock);
    return static_cast<int>(home.idle.size());
}

int threadsForWork(std::size_t units, std::size_t perThread, int most)
{
    const std::size_t wanted = units / std::max<std::size_t>(perThread, 1);
    return static_cast<int>(std::clamp<std::size_t>(wanted, 1, static_cast<std::size_t>(std::max(most, 1))));
}

int hardwareThreads()
{
    // Asked once: the C++ library reads it from a system file at every call.
    static const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return threads;
}
