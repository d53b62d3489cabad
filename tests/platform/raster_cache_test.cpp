// The raster cache as a player's disk sees it: keyed by the art, not where it lies; bounded; cleaned of
// what a killed run or an upgrade left; never blocked by a special file; never taking the last free room.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <string>

#include "engine/render/texture.h"
#include "platform/sdl/asset_loaders.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/raster_warmer.h"
#include "platform_test_util.h"

namespace {

namespace fs = std::filesystem;
using platform::RasterCache;
using platform::RasterCacheLimits;
using platform::RasterWarmer;
using platform_test::TempDir;

// An SVG of its own colour and size, so each one is other art.
std::string svg(int w, int h, const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill +
           "\"/><circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"#123\"/></svg>";
}

// A small set of art, as an install folder holds it.
void write_art(const TempDir& dir, const std::string& folder) {
    dir.write(folder + "/a.svg", svg(40, 30, "#f00"));
    dir.write(folder + "/ui/b.svg", svg(64, 64, "#0f0"));
    dir.write(folder + "/ui/c.svg", svg(20, 50, "#00f"));
}

std::size_t files_in(const fs::path& dir) {
    std::error_code ec;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()));
}

std::size_t warm(const fs::path& sprites, const RasterCache& cache) {
    RasterWarmer w(sprites, 1, cache);
    w.wait();
    return w.made();
}

TEST(RasterCacheDisk, OneEntryPerPictureSharedByTwoInstallFolders) {
    TempDir dir;
    write_art(dir, "install-1/sprites");
    write_art(dir, "install-2/sprites");  // the same art, somewhere else (a second install, a moved tree)
    const RasterCache cache(dir / "cache");
    EXPECT_EQ(warm(dir / "install-1/sprites", cache), 3u);
    const std::uint64_t size = cache.size_on_disk();
    EXPECT_GT(size, 0u);
    EXPECT_EQ(warm(dir / "install-2/sprites", cache), 0u);
    EXPECT_EQ(files_in(dir / "cache"), 3u);
    EXPECT_EQ(cache.size_on_disk(), size);

    // Packed: a flat picture takes a small part of its pixels.
    int w = 0, h = 0;
    ASSERT_TRUE(cache.peek(dir / "install-2/sprites/ui/b.svg", 1, w, h));
    EXPECT_LT(fs::file_size(cache.entry(dir / "install-2/sprites/ui/b.svg", 1)), static_cast<std::uintmax_t>(w * h * 4 / 4));
    // And read back exactly.
    auto from_disk = cache.find(dir / "install-1/sprites/ui/b.svg", 1);
    auto drawn = platform::load_texture_file(dir / "install-1/sprites/ui/b.svg", 1);
    ASSERT_TRUE(from_disk && drawn);
    EXPECT_EQ(from_disk->pixels(), drawn->pixels());
}

// Every byte of a picture of noise comes back as it went in, whatever the row's width (the steps of four
// pixels and the ones left after them).
TEST(RasterCacheDisk, ReadsEveryPixelBackExactly) {
    TempDir dir;
    const RasterCache cache(dir / "cache");
    std::mt19937 rng(5);
    for (int width : {1, 3, 4, 5, 37}) {
        engine::Texture t(width, 7);
        for (auto& b : t.pixels()) b = static_cast<std::uint8_t>(rng());
        platform::RasterKey key;
        key.content = static_cast<std::uint64_t>(width);
        key.check = ~key.content;
        key.length = 1;
        key.scale_bits = 0x3f800000u;
        ASSERT_TRUE(cache.store(key, t)) << width;
        std::vector<std::uint8_t> back;
        int w = 0, h = 0;
        ASSERT_TRUE(cache.read(key, back, w, h)) << width;
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, 7);
        EXPECT_EQ(back, t.pixels()) << width;
    }
}

TEST(RasterCacheDisk, AnUpgradePrunesTheEntriesNoSpriteUses) {
    TempDir dir;
    write_art(dir, "sprites");
    const RasterCache cache(dir / "cache");
    ASSERT_EQ(warm(dir / "sprites", cache), 3u);
    const fs::path old_entry = cache.entry(dir / "sprites/a.svg", 1);
    // The same file name, the same size and time, other art.
    const auto time = fs::last_write_time(dir / "sprites/a.svg");
    dir.write("sprites/a.svg", svg(40, 30, "#f0f"));
    fs::last_write_time(dir / "sprites/a.svg", time);
    fs::remove(dir / "sprites/ui/c.svg");

    EXPECT_EQ(cache.find(dir / "sprites/a.svg", 1), nullptr);  // the old picture is not shown
    EXPECT_EQ(warm(dir / "sprites", cache), 1u);
    EXPECT_FALSE(fs::exists(old_entry));
    EXPECT_EQ(files_in(dir / "cache"), 2u);  // a's new picture and b's
    ASSERT_TRUE(cache.find(dir / "sprites/a.svg", 1));
}

TEST(RasterCacheDisk, StaysUnderItsCapDroppingTheLeastRecentlyUsed) {
    TempDir dir;
    // Room for about four entries of this art.
    const fs::path first = dir.write("art/0.svg", svg(200, 200, "#000"));
    platform::RasterCache probe(dir / "probe");
    ASSERT_TRUE(probe.store(first, 1, *platform::load_texture_file(first, 1)));
    const std::uint64_t one = probe.size_on_disk();
    const RasterCache cache(dir / "cache", RasterCacheLimits{one * 4 + one / 2, 0});
    for (int i = 0; i < 12; ++i) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", i * 20, 255 - i * 20, i * 7);
        const fs::path file = dir.write("art/" + std::to_string(i) + ".svg", svg(200, 200, colour));
        ASSERT_TRUE(cache.store(file, 1, *platform::load_texture_file(file, 1))) << i;
        EXPECT_LE(cache.size_on_disk(), cache.limits().max_bytes) << i;
        // The picture just written stays.
        EXPECT_TRUE(cache.find(file, 1)) << i;
    }
    EXPECT_GE(files_in(dir / "cache"), 2u);
}

TEST(RasterCacheDisk, TheNextStartRemovesWhatAKilledRunLeft) {
    TempDir dir;
    write_art(dir, "sprites");
    const fs::path cache_dir = dir / "cache";
    struct Left {
        const char* name;
        bool stays;
    };
    const std::string live = "0123456789abcdef-3f800000.raster.tmp" + std::to_string(::getpid()) + "-0";
    const Left cases[] = {
        {"0123456789abcdef-3f800000.raster.tmp999999999-3", false},  // its writer is gone
        {"0123456789abcdef-3f800000.raster.tmp140737488355328", false},  // an older run's name
        {"00000000000000aa.raster", false},                          // an older format
        {live.c_str(), true},                                       // still being written by a live process
        {"notes.txt", true},                                        // not ours
    };
    for (const Left& c : cases) dir.write("cache/" + std::string(c.name), "partial");
    warm(dir / "sprites", RasterCache(cache_dir));
    for (const Left& c : cases) EXPECT_EQ(fs::exists(cache_dir / c.name), c.stays) << c.name;
    EXPECT_EQ(RasterCache(cache_dir).size_on_disk() > 0, true);
}

TEST(RasterCacheDisk, AFifoIsRefusedWithoutBlocking) {
    TempDir dir;
    write_art(dir, "sprites");
    const RasterCache cache(dir / "cache");
    const fs::path sprite = dir / "sprites/a.svg";
    fs::create_directories(dir / "cache");
    const fs::path entry = cache.entry(sprite, 1);
    ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0);
    // A source that is a FIFO has no key: the loader names it.
    ASSERT_EQ(::mkfifo((dir / "sprites/fifo.svg").c_str(), 0644), 0);

    auto probe = std::async(std::launch::async, [&] {
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        return !cache.peek(sprite, 1, w, h) && !cache.read(sprite, 1, px, w, h) && !RasterCache::key(dir / "sprites/fifo.svg", 1);
    });
    ASSERT_EQ(probe.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked on a FIFO";
    EXPECT_TRUE(probe.get());

    // The warm-up clears it away and makes the entry.
    auto warmed = std::async(std::launch::async, [&] { return warm(dir / "sprites", cache); });
    ASSERT_EQ(warmed.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the warm-up blocked on a FIFO";
    EXPECT_EQ(warmed.get(), 3u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
    EXPECT_TRUE(cache.find(sprite, 1));
}

TEST(RasterCacheDisk, NothingIsWrittenWhileTheDiskIsLow) {
    TempDir dir;
    const fs::path file = dir.write("sprites/a.svg", svg(40, 30, "#f00"));
    // A reserve larger than any disk: the preferences keep the room.
    const RasterCache cache(dir / "cache", RasterCacheLimits{64ull << 20, 1ull << 62});
    EXPECT_FALSE(cache.store(file, 1, *platform::load_texture_file(file, 1)));
    EXPECT_EQ(cache.size_on_disk(), 0u);
    EXPECT_EQ(files_in(dir / "cache"), 0u);  // not even a temporary file
}

}  // namespace
