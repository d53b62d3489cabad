#pragma once
// A few threads that draw the bands of one frame side by side: run(n, job) calls job(0) .. job(n - 1), the
// calling thread taking its share, and returns when every band is done. Without threads (the browser's page
// runs on one) or with none asked for, the bands run in turn on the caller.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class BandPool {
public:
    // helpers: threads besides the caller's; a negative count picks one per core beyond the first, up to 7.
    explicit BandPool(int helpers = -1);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    // Threads that work on a run, the caller's included.
    int width() const { return static_cast<int>(threads_.size()) + 1; }
    void run(int bands, const std::function<void(int)>& job);
    // A run is about to come (a frame is being recorded): the helpers wake now and wait for it spinning, at
    // most a couple of milliseconds, so that none is still being scheduled when it starts (on a busy
    // machine that can take longer than the run).
    void prepare();

private:
    void work();
    void take_bands();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0;
    std::atomic<int> next_{0};
    int tickets_ = 0;  // helpers still to join the current run
    int busy_ = 0;     // helpers that joined it and are not done
    int warm_ = 0;     // helpers asked to wait spinning for the next run
    std::chrono::steady_clock::time_point warm_until_;
    std::atomic<int> pending_{0};  // tickets_, read without the lock while spinning
    bool stop_ = false;
};

}  // namespace platform
