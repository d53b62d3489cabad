#pragma once
// Rasterises the SVG sprites into the raster cache ahead of the scenes that show them, on a thread of its
// own: one large SVG takes longer to rasterise than several frames last, so the first load of a scene
// would otherwise stall. Sprites whose entry is current are passed over; a sprite the loader needs before
// its turn is rasterised by the loader as before, and whichever entry is written last stands (both are
// the same picture, and each is written whole under a temporary name). It sweeps the cache first and, once it
// has seen every sprite, prunes the entries none of them uses.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstddef>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/raster_cache.h"

namespace platform {

class RasterWarmer {
public:
    // Starts at once; nothing happens without a cache folder, nor in a browser (which keeps no cache).
    RasterWarmer(std::vector<std::filesystem::path> folders, float scale, RasterCache cache);
    RasterWarmer(std::filesystem::path sprites, float scale, RasterCache cache)
        : RasterWarmer(std::vector<std::filesystem::path>{std::move(sprites)}, scale, std::move(cache)) {}
    // Stops after the sprite in hand.
    ~RasterWarmer();
    RasterWarmer(const RasterWarmer&) = delete;
    RasterWarmer& operator=(const RasterWarmer&) = delete;

    bool done() const { return done_; }
    // Waits until every sprite has its entry (tests, benchmarks), or at most `seconds`.
    void wait();
    void wait_for(double seconds);
    // Sprites rasterised here so far.
    std::size_t made() const { return made_; }

private:
    void run() const;

    std::vector<std::filesystem::path> folders_;  // the sprites folder and the level folders' ones
    float scale_;
    RasterCache cache_;
    mutable std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
    mutable std::atomic<std::size_t> made_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace platform
