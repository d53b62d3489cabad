#include "platform/sdl/raster_warmer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "engine/render/texture.h"
#include "platform/sdl/asset_loaders.h"

namespace platform {

namespace fs = std::filesystem;

RasterWarmer::RasterWarmer(std::vector<fs::path> folders, float scale, RasterCache cache)
    : folders_(std::move(folders)), scale_(scale), cache_(std::move(cache)) {
#ifdef __EMSCRIPTEN__
    const bool threads = false;  // the page runs on one thread
#else
    const bool threads = true;
#endif
    if (cache_.dir().empty() || !threads) {
        done_ = true;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

RasterWarmer::~RasterWarmer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void RasterWarmer::wait() {
    if (thread_.joinable()) thread_.join();
}

void RasterWarmer::wait_for(double seconds) {
    std::unique_lock lock(mutex_);
    // The predicate covers a finish before the wait began as well as spurious wake-ups.
    finished_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_.load(); });
}

void RasterWarmer::run() const {
    // The frames come first.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_LOW);
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::path& folder : folders_) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".svg") files.push_back(it->path());
        if (ec) break;
    }
    std::sort(files.begin(), files.end());
    // What a killed run left goes first.
    cache_.sweep();
    std::set<std::uint64_t> live;
    bool whole = true;
    for (const fs::path& file : files) {
        if (stop_) {
            whole = false;
            break;
        }
        // A file that cannot be read is left to the loader, which names it when a scene asks for it.
        const auto key = RasterCache::key(file, scale_);
        if (!key) continue;
        live.insert(key->content);
        int w = 0, h = 0;
        if (cache_.peek(*key, w, h)) continue;
        if (auto tex = rasterise(file, scale_); tex && cache_.store(*key, *tex, true)) ++made_;
    }
    // Entries of art this install no longer has (an upgrade, an edit) go once every sprite has been seen.
    if (whole && ec == std::error_code()) cache_.prune(live);
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    finished_.notify_all();
}

}  // namespace platform
