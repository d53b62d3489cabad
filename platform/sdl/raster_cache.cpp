#include "platform/sdl/raster_cache.h"

#include <SDL_image.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if MENDERY_HAVE_ZSTD
#include <zstd.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/texture.h"
#include "platform/sdl/image_size.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Raise when what the loader makes of an SVG changes: every entry made before is then a miss, and pruned.
constexpr std::uint32_t kRasteriserRevision = 1;
constexpr char kMagic[8] = {'M', 'N', 'D', 'R', 'R', 'A', 'S', '3'};
constexpr std::uint64_t kMaxSourceBytes = 64ull << 20;
// (Without zstd, in the browser, nothing is kept and these go unused.)
// The warm-up has time to pack the art well (about 2 ms a sprite on its own thread); a loader that waits on
// its picture packs it faster and a little larger.
[[maybe_unused]] constexpr int kZstdLevelAhead = 12;
[[maybe_unused]] constexpr int kZstdLevelNow = 6;
constexpr const char* kEntrySuffix = ".raster";
constexpr const char* kTempMark = ".raster.tmp";
// A temporary file this old is left from a run that died, whoever's pid it names now.
constexpr auto kTempMaxAge = std::chrono::hours(1);

struct Header {
    char magic[8];
    std::uint64_t content, check, length;
    std::uint32_t scale_bits;
    std::int32_t width, height;
    std::uint32_t reserved;
    std::uint64_t packed_size;
    // Of the packed bytes as written: zstd unpacks the same bytes to the same pixels, and checking a full
    // screen's packed bytes takes a twentieth of the time its pixels would.
    std::uint64_t checksum;
};
static_assert(sizeof(Header) == 64);

[[maybe_unused]] std::uint64_t checksum(const std::uint8_t* p, std::size_t n) {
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

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A 64-bit hash of the bytes from `seed`: each word mixed before it is folded in.
std::uint64_t hash64(const std::uint8_t* p, std::size_t n, std::uint64_t seed) {
    std::uint64_t h = mix(seed ^ (n * 0x9e3779b97f4a7c15ull));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ mix(v + i)) * 0x9e3779b97f4a7c15ull;
        h = (h << 27) | (h >> 37);
    }
    std::uint64_t tail = 0;
    if (i < n) std::memcpy(&tail, p + i, n - i);
    return mix(h ^ mix(tail ^ 0xa0761d6478bd642full));
}

// Scales are compared by exact bits, so even a tiny difference means another entry.
std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Closes on the way out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    explicit operator bool() const { return fd >= 0; }
    // A write that fails as it reaches the disk shows only here.
    bool close() { return ::close(std::exchange(fd, -1)) == 0; }
};

// Opened for reading without waiting on a FIFO or a device; -1 unless it is a regular file (`follow`: links
// to one are taken too).
int open_regular(const fs::path& file, bool follow, std::uint64_t& size) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool read_all(int fd, void* into, std::size_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

[[maybe_unused]] bool write_all(int fd, const void* from, std::size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool is_hex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "<16 hex>-<8 hex>.raster"
bool is_entry_name(const std::string& name) {
    return name.size() == 32 && name[16] == '-' && name.compare(25, 7, kEntrySuffix) == 0 && is_hex(std::string_view(name).substr(0, 16)) &&
           is_hex(std::string_view(name).substr(17, 8));
}

// The content part of an entry's name.
std::uint64_t content_of(const std::string& name) { return std::strtoull(name.substr(0, 16).c_str(), nullptr, 16); }

// A temporary file is "<entry>.raster.tmp<pid>-<n>": its writer may still be at it while that process lives.
bool writer_alive(const std::string& name, fs::file_time_type written) {
    if (fs::file_time_type::clock::now() - written > kTempMaxAge) return false;
    const std::size_t at = name.find(kTempMark);
    const char* digits = name.c_str() + at + std::strlen(kTempMark);
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0 || pid > 0x3fffffff) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Residuals against the row above, red and blue then against green: flat runs and gradients of the art
// become runs of small numbers that zstd packs several times better than the raw pixels.
[[maybe_unused]] void filter(const std::uint8_t* src, std::uint8_t* dst, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + row * static_cast<std::size_t>(y);
        const std::uint8_t* up = y > 0 ? s - row : nullptr;
        std::uint8_t* d = dst + row * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < row; i += 4) {
            const std::uint8_t r = static_cast<std::uint8_t>(s[i] - (up ? up[i] : 0));
            const std::uint8_t g = static_cast<std::uint8_t>(s[i + 1] - (up ? up[i + 1] : 0));
            const std::uint8_t b = static_cast<std::uint8_t>(s[i + 2] - (up ? up[i + 2] : 0));
            const std::uint8_t a = static_cast<std::uint8_t>(s[i + 3] - (up ? up[i + 3] : 0));
            d[i] = static_cast<std::uint8_t>(r - g);
            d[i + 1] = g;
            d[i + 2] = static_cast<std::uint8_t>(b - g);
            d[i + 3] = a;
        }
    }
}

// Adds the row above and the green residual to red and blue, byte by byte (no carry between channels), four
// pixels at a time where the machine allows: reading a full-screen picture back spends as long here as
// unpacking it otherwise.
[[maybe_unused]] void unfilter(std::uint8_t* px, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = px + row * static_cast<std::size_t>(y);
        const std::uint8_t* up = y > 0 ? p - row : nullptr;
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i green = _mm_set1_epi32(0xff00);
        for (; i + 16 <= row; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // Each pixel's green byte copied into its red and blue bytes.
            const __m128i g = _mm_and_si128(v, green);
            v = _mm_add_epi8(v, _mm_or_si128(_mm_srli_epi32(g, 8), _mm_slli_epi32(g, 8)));
            if (up) v = _mm_add_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        }
#endif
        for (; i < row; i += 4) {
            const std::uint8_t g = p[i + 1];
            p[i] = static_cast<std::uint8_t>(p[i] + g + (up ? up[i] : 0));
            p[i + 1] = static_cast<std::uint8_t>(g + (up ? up[i + 1] : 0));
            p[i + 2] = static_cast<std::uint8_t>(p[i + 2] + g + (up ? up[i + 2] : 0));
            p[i + 3] = static_cast<std::uint8_t>(p[i + 3] + (up ? up[i + 3] : 0));
        }
    }
}

bool header_matches(const Header& h, const RasterKey& key) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.content == key.content && h.check == key.check &&
           h.length == key.length && h.scale_bits == key.scale_bits && h.width > 0 && h.height > 0 &&
           static_cast<std::uint32_t>(h.width) <= kMaxImageSide * 2 && static_cast<std::uint32_t>(h.height) <= kMaxImageSide * 2 &&
           pixels <= kMaxImagePixels;
}

// Opens the entry and reads its header; -1 unless it is an intact-looking entry for `key`.
int open_entry(const fs::path& file, const RasterKey& key, Header& h) {
    std::uint64_t size = 0;
    const int fd = open_regular(file, false, size);
    if (fd < 0) return -1;
    if (size < sizeof h || !read_all(fd, &h, sizeof h) || !header_matches(h, key) || h.packed_size != size - sizeof h) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The disk under `dir` has room for `bytes` more and the reserve still.
[[maybe_unused]] bool room_for(const fs::path& dir, std::uint64_t bytes, std::uint64_t reserve) {
    struct statvfs st {};
    if (::statvfs(dir.c_str(), &st) != 0) return false;
    const std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    return free >= reserve && free - reserve >= bytes;
}

struct Listed {
    std::string name;
    std::uint64_t size;
    fs::file_time_type used;
};

// The folder's regular entries.
std::vector<Listed> list_entries(const fs::path& dir) {
    std::vector<Listed> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_entry_name(name) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::uint64_t size = it->file_size(ec);
        if (ec) continue;
        const auto used = it->last_write_time(ec);
        if (ec) continue;
        out.push_back({name, size, used});
    }
    return out;
}

}  // namespace

struct RasterCache::Shared {
    std::mutex mutex;
    std::atomic<std::uint64_t> written{0};
    std::optional<std::uint64_t> bytes;  // what the entries take, once counted
};

std::string RasterKey::name() const {
    char name[40];
    std::snprintf(name, sizeof name, "%016llx-%08x%s", static_cast<unsigned long long>(content), static_cast<unsigned>(scale_bits), kEntrySuffix);
    return name;
}

RasterCache::RasterCache(fs::path dir, RasterCacheLimits limits)
    : dir_(std::move(dir)), limits_(limits), shared_(std::make_shared<Shared>()) {}

fs::path RasterCache::default_dir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "mendery";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "mendery";
    return {};
}

std::optional<RasterKey> RasterCache::key(const fs::path& file, float scale) {
    std::uint64_t size = 0;
    const Fd fd(open_regular(file, true, size));
    if (!fd || size > kMaxSourceBytes) return std::nullopt;
    // The rasteriser's version first, so that a new one misses every old entry.
    const SDL_version* img = IMG_Linked_Version();
    std::vector<std::uint8_t> bytes(16 + size);
    const std::uint32_t version[4] = {kRasteriserRevision, img ? img->major : 0u, img ? img->minor : 0u, img ? img->patch : 0u};
    std::memcpy(bytes.data(), version, sizeof version);
    if (size > 0 && !read_all(fd.fd, bytes.data() + 16, size)) return std::nullopt;
    RasterKey k;
    k.content = hash64(bytes.data(), bytes.size(), 0x6d656e646572ull);
    k.check = hash64(bytes.data(), bytes.size(), 0x79726173746572ull);
    k.length = size;
    k.scale_bits = bits_of(scale);
    return k;
}

bool RasterCache::peek(const RasterKey& key, int& width, int& height) const {
    if (dir_.empty()) return false;
    Header h{};
    const Fd fd(open_entry(entry(key), key, h));
    if (!fd) return false;
    width = h.width;
    height = h.height;
    return true;
}

bool RasterCache::read(const RasterKey& key, std::vector<std::uint8_t>& rgba, int& width, int& height) const {
#if MENDERY_HAVE_ZSTD
    if (dir_.empty()) return false;
    Header h{};
    const Fd fd(open_entry(entry(key), key, h));
    if (!fd) return false;
    const std::size_t raw = static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) * 4;
    if (h.packed_size > ZSTD_compressBound(raw)) return false;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(h.packed_size));
    if (!read_all(fd.fd, packed.data(), packed.size())) return false;
    if (checksum(packed.data(), packed.size()) != h.checksum) return false;
    if (ZSTD_getFrameContentSize(packed.data(), packed.size()) != raw) return false;
    rgba.resize(raw);
    const std::size_t got = ZSTD_decompress(rgba.data(), raw, packed.data(), packed.size());
    if (ZSTD_isError(got) || got != raw) return false;
    unfilter(rgba.data(), h.width, h.height);
    // Read now: the last to go when the folder is over its cap.
    ::futimens(fd.fd, nullptr);
    width = h.width;
    height = h.height;
    return true;
#else
    (void)key, (void)rgba, (void)width, (void)height;
    return false;
#endif
}

bool RasterCache::store(const RasterKey& key, const engine::Texture& picture, bool ahead) const {
#if MENDERY_HAVE_ZSTD
    const int w = picture.width(), ht = picture.height();
    const std::size_t raw = static_cast<std::size_t>(w) * static_cast<std::size_t>(ht) * 4;
    if (dir_.empty() || w <= 0 || ht <= 0 || picture.pixels().size() != raw) return false;
    std::error_code ec;
    fs::create_directories(dir_, ec);

    std::vector<std::uint8_t> filtered(raw);
    filter(picture.pixels().data(), filtered.data(), w, ht);
    std::vector<std::uint8_t> packed(ZSTD_compressBound(raw));
    const std::size_t n = ZSTD_compress(packed.data(), packed.size(), filtered.data(), raw, ahead ? kZstdLevelAhead : kZstdLevelNow);
    if (ZSTD_isError(n)) return false;
    // Progress before art: the preferences share this disk.
    if (!room_for(dir_, sizeof(Header) + n, limits_.min_free_bytes)) return false;

    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.content = key.content;
    h.check = key.check;
    h.length = key.length;
    h.scale_bits = key.scale_bits;
    h.width = w;
    h.height = ht;
    h.packed_size = n;
    h.checksum = checksum(packed.data(), n);

    const std::string name = key.name();
    const fs::path target = dir_ / name;
    fs::path temp = target;
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(shared_->written++);
    {
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd) return false;
        const bool ok = write_all(fd.fd, &h, sizeof h) && write_all(fd.fd, packed.data(), n);
        if (!fd.close() || !ok) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    bool over = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->bytes) {
            *shared_->bytes += sizeof h + n;
            over = *shared_->bytes > limits_.max_bytes;
        } else {
            over = true;  // not counted yet: counted now
        }
    }
    if (over) keep_under_cap(name);
    return true;
#else
    (void)key, (void)picture, (void)ahead;
    return false;
#endif
}

void RasterCache::keep_under_cap(const std::string& spare) const {
    std::lock_guard lock(shared_->mutex);
    std::vector<Listed> entries = list_entries(dir_);
    std::uint64_t total = 0;
    for (const Listed& e : entries) total += e.size;
    if (total > limits_.max_bytes) {
        // Down to three quarters of the cap, so the next few writes do not each walk the folder again.
        std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.used < b.used; });
        const std::uint64_t goal = limits_.max_bytes / 4 * 3;
        std::error_code ec;
        for (const Listed& e : entries) {
            if (total <= goal) break;
            if (e.name == spare) continue;
            if (fs::remove(dir_ / e.name, ec)) total -= e.size;
        }
    }
    shared_->bytes = total;
}

void RasterCache::sweep() const {
    if (dir_.empty()) return;
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e2;
        const fs::file_status st = it->symlink_status(e2);
        if (name.find(kTempMark) != std::string::npos) {
            const auto written = it->last_write_time(e2);
            if (e2 || !fs::is_regular_file(st) || !writer_alive(name, written)) doomed.push_back(it->path());
        } else if (name.size() > 7 && name.compare(name.size() - 7, 7, kEntrySuffix) == 0) {
            // An older format's name, or a FIFO, link or folder where an entry should be.
            if (!is_entry_name(name) || !fs::is_regular_file(st)) doomed.push_back(it->path());
        }
    }
    for (const fs::path& p : doomed) fs::remove(p, ec);
    keep_under_cap({});
}

void RasterCache::prune(const std::set<std::uint64_t>& live) const {
    if (dir_.empty()) return;
    std::lock_guard lock(shared_->mutex);
    std::error_code ec;
    std::uint64_t total = 0;
    for (const Listed& e : list_entries(dir_)) {
        if (live.count(content_of(e.name)) == 0 && fs::remove(dir_ / e.name, ec)) continue;
        total += e.size;
    }
    shared_->bytes = total;
}

std::uint64_t RasterCache::size_on_disk() const {
    std::uint64_t total = 0;
    for (const Listed& e : list_entries(dir_)) total += e.size;
    return total;
}

// ---- by file ----

bool RasterCache::peek(const fs::path& file, float scale, int& width, int& height) const {
    if (dir_.empty()) return false;
    const auto k = key(file, scale);
    return k && peek(*k, width, height);
}

bool RasterCache::read(const fs::path& file, float scale, std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    if (dir_.empty()) return false;
    const auto k = key(file, scale);
    return k && read(*k, rgba, width, height);
}

bool RasterCache::store(const fs::path& file, float scale, const engine::Texture& picture) const {
    if (dir_.empty()) return false;
    const auto k = key(file, scale);
    return k && store(*k, picture);
}

fs::path RasterCache::entry(const fs::path& file, float scale) const {
    const auto k = key(file, scale);
    return k ? entry(*k) : fs::path();
}

std::shared_ptr<engine::Texture> RasterCache::find(const fs::path& file, float scale) const {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!read(file, scale, px, w, h)) return nullptr;
    auto t = std::make_shared<engine::Texture>(w, h);
    t->pixels() = std::move(px);
    t->apply();
    return t;
}

}  // namespace platform
