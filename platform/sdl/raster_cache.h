#pragma once
// Rasterised sprites kept on disk, so a picture drawn before loads without rasterising its SVG again.
//
// An entry is found by what it was made from: the source file's bytes, the scale, and the rasteriser that
// drew it (our decode and SDL_image's version), never by the file's path or time. The same art in a second
// install folder finds the same entries, an upgrade that leaves a picture alone keeps its entry, and an
// edited file (whatever its size and time) misses. Pixels are stored filtered and compressed with zstd
// (about a fifteenth of their size). A damaged entry (wrong header, short, checksum off) is ignored and
// made again.
//
// The folder stays bounded: entries past the size cap go, least recently used first; entries that no
// current sprite uses are pruned after the warm-up has seen every sprite; files left by a run killed
// mid-write are removed at the next start. Nothing is written while the disk's free space is below a
// reserve, so the preferences always find room before the art. Every file is opened without blocking and
// used only when it is a regular file (a FIFO or a link in the folder is refused, never waited on).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace platform {

// What an entry is made from.
struct RasterKey {
    std::uint64_t content = 0;  // hash of the source's bytes and the rasteriser version
    std::uint64_t check = 0;    // a second, independent hash of the same, checked against the entry
    std::uint64_t length = 0;   // the source's size in bytes
    std::uint32_t scale_bits = 0;

    // The entry's file name: "<content>-<scale>.raster" in hex.
    std::string name() const;
    bool operator==(const RasterKey&) const = default;
};

struct RasterCacheLimits {
    std::uint64_t max_bytes = 64ull << 20;       // the folder's cap
    std::uint64_t min_free_bytes = 64ull << 20;  // no writes while the disk has less than this free
};

class RasterCache {
public:
    // No folder: nothing is kept.
    explicit RasterCache(std::filesystem::path dir = {}, RasterCacheLimits limits = {});

    const std::filesystem::path& dir() const { return dir_; }
    const RasterCacheLimits& limits() const { return limits_; }

    // The key of `file` as it is now at `scale`; nothing when the file is not a regular file that can be
    // read (it is left to the loader, which names it).
    static std::optional<RasterKey> key(const std::filesystem::path& file, float scale);

    // The size of the entry for `key`, its pixels left on disk (they are checked when read); false when
    // there is no intact entry.
    bool peek(const RasterKey& key, int& width, int& height) const;
    // The entry's pixels into `rgba` (resized to fit); false when there is no intact entry.
    bool read(const RasterKey& key, std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    // Keeps the picture; false (nothing written) when the folder cannot be written or the disk is low.
    // `ahead`: nobody waits for it (the warm-up), so it is packed harder.
    bool store(const RasterKey& key, const engine::Texture& picture, bool ahead = false) const;
    std::filesystem::path entry(const RasterKey& key) const { return dir_ / key.name(); }

    // The same for `file` as it is now.
    std::shared_ptr<engine::Texture> find(const std::filesystem::path& file, float scale) const;
    bool peek(const std::filesystem::path& file, float scale, int& width, int& height) const;
    bool read(const std::filesystem::path& file, float scale, std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    bool store(const std::filesystem::path& file, float scale, const engine::Texture& picture) const;
    std::filesystem::path entry(const std::filesystem::path& file, float scale) const;

    // At start: removes what a killed run left (temporary files whose writer is gone), entries of an older
    // format and anything in the folder that is not a regular file under an entry's name; then keeps the
    // folder under its cap.
    void sweep() const;
    // Removes every entry whose source is none of `live` (their RasterKey::content), whatever its scale.
    void prune(const std::set<std::uint64_t>& live) const;
    // The bytes the folder's entries take.
    std::uint64_t size_on_disk() const;

    // $XDG_CACHE_HOME/mendery, else ~/.cache/mendery; empty when neither can be found.
    static std::filesystem::path default_dir();

private:
    struct Shared;
    void keep_under_cap(const std::string& spare) const;

    std::filesystem::path dir_;
    RasterCacheLimits limits_;
    std::shared_ptr<Shared> shared_;  // one per folder opened here, shared by the copies
};

}  // namespace platform
