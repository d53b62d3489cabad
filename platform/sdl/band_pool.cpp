/*
 * Runs numbered bands of one job on helper threads and the calling thread together. A run
 * publishes the job under the mutex and wakes helpers; each takes a ticket, then claims band
 * numbers from a shared atomic counter until they run out. The caller claims bands too, then
 * sleeps until the busy count is zero. The pool holds one job at a time, so runs must not overlap.
 */
#include "platform/sdl/band_pool.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace platform {

namespace {

// The cores this process may run on (taskset, a container's cpuset), not every core the machine has.
int usable_cores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

BandPool::BandPool(int helpers) {
#ifdef __EMSCRIPTEN__
    helpers = 0;
#else
    // One core is left to the caller: 4 usable cores give 3 helpers, 16 give 7, and a single core
    // gives none.
    if (helpers < 0) helpers = std::clamp(usable_cores() - 1, 0, 7);
#endif
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { work(); });
}

BandPool::~BandPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void BandPool::take_bands() {
    // The atomic increment gives a band number to one thread only. Each thread overshoots once on
    // leaving, which is harmless because the next run resets the counter.
    for (int b = next_.fetch_add(1); b < bands_; b = next_.fetch_add(1)) (*job_)(b);
}

void BandPool::work() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            start_.wait(lock, [&] { return stop_ || tickets_ > 0 || warm_ > 0; });
            if (stop_) return;
            if (tickets_ == 0) {
                // Woken ahead of a run: wait for it here, briefly, then sleep again.
                --warm_;
                // Copied while the lock is held, since prepare() may write a new deadline during
                // the spin.
                const auto until = warm_until_;
                lock.unlock();
                while (pending_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                continue;
            }
            --tickets_;
            pending_.store(tickets_, std::memory_order_release);
        }
        take_bands();
        std::lock_guard lock(mutex_);
        // Counted down under the lock, so the caller cannot miss the wake between testing busy_
        // and sleeping.
        if (--busy_ == 0) done_.notify_one();
    }
}

void BandPool::prepare() {
    if (threads_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        warm_ = static_cast<int>(threads_.size());
        warm_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    }
    start_.notify_all();
}

void BandPool::run(int bands, const std::function<void(int)>& job) {
    if (bands <= 0) return;
    // Only as many helpers as there are bands beyond the caller's are woken: a small repaint leaves the
    // rest asleep.
    const int wanted = std::min(bands - 1, static_cast<int>(threads_.size()));
    if (wanted == 0) {
        for (int b = 0; b < bands; ++b) job(b);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        bands_ = bands;
        next_.store(0);
        tickets_ = wanted;
        busy_ = wanted;
        pending_.store(wanted, std::memory_order_release);
    }
    if (wanted == static_cast<int>(threads_.size())) start_.notify_all();
    else
        for (int i = 0; i < wanted; ++i) start_.notify_one();
    take_bands();
    std::unique_lock lock(mutex_);
    // busy_ starts at the number of tickets, so this also waits for a helper that wakes to find no
    // bands left. Nothing can touch job after the return.
    done_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
}

}  // namespace platform
