#pragma once
// Rasterised sprites kept on disk, so a picture drawn before loads without rasterising its SVG again. An
// entry is found by the source file's path and the scale, and only used while the file's size and
// modification time are the ones it was made from; a damaged entry (wrong header, short, checksum off) is
// ignored and made again. Entries are written to a temporary name and renamed, so a crash mid-write leaves
// no half entry.
#include <filesystem>
#include <memory>

namespace engine {
class Texture;
}

namespace platform {

class RasterCache {
public:
    // No folder: nothing is kept.
    explicit RasterCache(std::filesystem::path dir = {}) : dir_(std::move(dir)) {}

    const std::filesystem::path& dir() const { return dir_; }
    // The cached picture of `file` at `scale`, or null when there is no intact, current entry.
    std::shared_ptr<engine::Texture> find(const std::filesystem::path& file, float scale) const;
    // Keeps the picture; false (nothing written) when the folder cannot be written.
    bool store(const std::filesystem::path& file, float scale, const engine::Texture& picture) const;
    // Where the entry for `file` at `scale` lives.
    std::filesystem::path entry(const std::filesystem::path& file, float scale) const;

    // $XDG_CACHE_HOME/mendery, else ~/.cache/mendery; empty when neither can be found.
    static std::filesystem::path default_dir();

private:
    std::filesystem::path dir_;
};

}  // namespace platform
