/*
 * Stores rasterised pictures as one file each: a header, the source path, then the raw pixels.
 * store() and find() both get the file name from entry() and the source's size and time from
 * source_stamp(), so the two must agree on layout and hashing. find() treats any mismatch as a
 * miss and returns null, leaving the caller to rasterise.
 */
#include "platform/sdl/raster_cache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'M', 'N', 'D', 'R', 'R', 'A', 'S', '1'};

// Written and read as raw memory, so field order and sizes are the file format. Changing them
// calls for a different kMagic, or old entries would be misread.
struct Header {
    char magic[8];
    std::uint64_t source_size;
    std::int64_t source_time;
    std::uint32_t scale_bits;
    std::int32_t width, height;
    std::uint32_t path_length;
    std::uint64_t checksum;
};

// Takes eight bytes at a time, then the rest singly: 20 bytes make two words and four single
// steps. It covers the pixels and also forms entry names, so changing it orphans existing entries.
std::uint64_t checksum(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Scales are compared by exact bits, so even a tiny difference means another entry.
std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// What the entry must match: the source as it is now.
bool source_stamp(const fs::path& file, std::uint64_t& size, std::int64_t& time) {
    std::error_code ec;
    size = fs::file_size(file, ec);
    if (ec) return false;
    const auto t = fs::last_write_time(file, ec);
    if (ec) return false;
    // Raw clock ticks, only ever compared for equality with a stamp taken the same way.
    time = static_cast<std::int64_t>(t.time_since_epoch().count());
    return true;
}

}  // namespace

fs::path RasterCache::default_dir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "mendery";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "mendery";
    return {};
}

fs::path RasterCache::entry(const fs::path& file, float scale) const {
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec);
    if (ec) abs = file;
    // Normalised, so that "a/../b.svg" and "b.svg" share one entry.
    const std::string key = abs.lexically_normal().string();
    std::uint64_t h = checksum(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()) ^ bits_of(scale);
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.raster", static_cast<unsigned long long>(h));
    return dir_ / name;
}

std::shared_ptr<engine::Texture> RasterCache::find(const fs::path& file, float scale) const {
    if (dir_.empty()) return nullptr;
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (!source_stamp(file, size, time)) return nullptr;
    std::ifstream in(entry(file, scale), std::ios::binary);
    if (!in) return nullptr;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
    // The limits are checked before the sizes are used, so a damaged header cannot ask for a huge
    // allocation.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.source_size != size || h.source_time != time ||
        h.scale_bits != bits_of(scale) || h.width <= 0 || h.height <= 0 || h.width > 16384 || h.height > 16384 ||
        h.path_length > 4096)
        return nullptr;
    std::string path(h.path_length, '\0');
    if (!in.read(path.data(), h.path_length)) return nullptr;
    std::error_code ec;
    // The file name is only a hash; comparing the full path keeps two sources that collide from
    // getting each other's picture.
    if (path != fs::absolute(file, ec).lexically_normal().string()) return nullptr;
    auto t = std::make_shared<engine::Texture>(h.width, h.height);
    auto& px = t->pixels();
    if (!in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()))) return nullptr;
    // Bytes left after the pixels mean the file is not what the header describes.
    if (in.peek() != std::char_traits<char>::eof()) return nullptr;
    if (checksum(px.data(), px.size()) != h.checksum) return nullptr;
    t->apply();
    return t;
}

bool RasterCache::store(const fs::path& file, float scale, const engine::Texture& picture) const {
    if (dir_.empty() || picture.width() <= 0 || picture.height() <= 0) return false;
    std::uint64_t size = 0;
    std::int64_t time = 0;
    if (!source_stamp(file, size, time)) return false;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const std::string path = fs::absolute(file, ec).lexically_normal().string();
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.source_size = size;
    h.source_time = time;
    h.scale_bits = bits_of(scale);
    h.width = picture.width();
    h.height = picture.height();
    h.path_length = static_cast<std::uint32_t>(path.size());
    h.checksum = checksum(picture.pixels().data(), picture.pixels().size());
    const fs::path target = entry(file, scale);
    fs::path temp = target;
    // The picture's address keeps two pictures being stored at the same time in this process from
    // sharing a temporary file.
    temp += ".tmp" + std::to_string(reinterpret_cast<std::uintptr_t>(&picture));
    {
        // The block closes the stream, flushing its buffer, before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(path.data(), static_cast<std::streamsize>(path.size()));
        out.write(reinterpret_cast<const char*>(picture.pixels().data()), static_cast<std::streamsize>(picture.pixels().size()));
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    // Same folder, so a reader finds either the previous entry or the complete new one.
    fs::rename(temp, target, ec);
    if (!ec) return true;
    fs::remove(temp, ec);
    return false;
}

}  // namespace platform
