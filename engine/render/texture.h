#pragma once
// A texture: an RGBA8 pixel buffer in main memory plus what the backend needs to show it.
// Rows run bottom-up: row 0 is v = 0, column 0 is u = 0. Pixel (x, y) starts at byte 4 * (x + y * width).
// Writing into pixels() changes nothing on screen until apply(); the backend re-uploads a texture whose
// version() it has not seen yet. Versions are unique across all textures of the run, so a texture made
// where a freed one lived is never taken for it.
// A texture whose pixels can be read again from a source (a rasterised picture kept on disk) may let its
// main-memory copy go while only the backend needs the picture; reading the pixels brings them back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/dirty_region.h"

namespace engine {

enum class FilterMode : std::uint8_t { Point, Bilinear };
enum class WrapMode : std::uint8_t { Clamp, Repeat };

class Texture {
public:
    static constexpr std::string_view kAssetKind = "texture";
    // Fills a buffer of width * height * 4 bytes with the texture's pixels; false when they cannot be had.
    using PixelSource = std::function<bool(std::vector<std::uint8_t>& rgba)>;

    Texture() : id_(next_version()), version_(id_) {}
    // A transparent black texture of the given size (negative sizes count as 0).
    Texture(int width, int height, std::string name = {});

    std::string_view asset_name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    int width() const { return width_; }
    int height() const { return height_; }
    // New size; the content becomes transparent black. Call apply() to show it.
    void resize(int width, int height);
    // The texture becomes width x height pixels read from `source` when first needed (nothing is held now).
    void set_source(int width, int height, PixelSource source);
    bool has_source() const { return source_ != nullptr; }
    // Whether the pixels are in main memory now.
    bool resident() const { return !released_; }
    // Lets the main-memory copy go when the pixels can be read again; pixels() brings them back.
    void release_pixels() const;
    // The pixels as the source gives them (rows bottom-up), into `into`, the texture left as it is: for a
    // backend that keeps its own copy and reads several at once on worker threads (distinct textures at once
    // are safe). Logs nothing; false when there is no source or it fails (pixels() then says so).
    bool read_source(std::vector<std::uint8_t>& into) const;

    // Writing access forgets the source: the texture's content is its own from then on.
    std::vector<std::uint8_t>& pixels();
    const std::vector<std::uint8_t>& pixels() const;
    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    Color32 get_pixel(int x, int y) const;
    void set_pixel(int x, int y, Color32 c);
    // Every pixel to one colour.
    void fill(Color32 c);

    // Marks the buffer as changed: the backend uploads it before the next draw.
    void apply();
    // Marks only these pixels (texture coordinates, rows bottom-up) as changed, so the backend can upload
    // just them. An empty region changes nothing.
    void apply(const DirtyRegion& changed);
    std::uint64_t version() const { return version_; }
    // Unique to this texture for the whole run (never shared with one made later at the same address).
    std::uint64_t id() const { return id_; }
    // What changed after `version` (one this texture had): false when that is not known any more (a whole
    // apply() since, or too many partial ones), and then all of it counts as changed.
    bool changed_since(std::uint64_t version, DirtyRegion& out) const;
    std::uint64_t upload_count() const { return upload_count_; }
    // Drawn from the buffer as it stands, apply() only saying where it changed: for a canvas painted every
    // frame and applied straight after, so a backend that can read main memory need not copy it. Off by
    // default: pixels written without apply() stay off screen.
    bool shown_as_written() const { return shown_as_written_; }
    void set_shown_as_written(bool v) { shown_as_written_ = v; }

    FilterMode filter() const { return filter_; }
    void set_filter(FilterMode f) { filter_ = f; }
    WrapMode wrap() const { return wrap_; }
    void set_wrap(WrapMode w) { wrap_ = w; }
    // Whether game code may read the pixels (decoded images are; the flag is kept for the checks that need it).
    bool readable() const { return readable_; }
    void set_readable(bool r) { readable_ = r; }

private:
    static std::uint64_t next_version();
    bool shown_as_written_ = false;

    void own_pixels();

    std::string name_;
    int width_ = 0, height_ = 0;
    mutable std::vector<std::uint8_t> pixels_;
    mutable bool released_ = false;
    std::shared_ptr<const PixelSource> source_;
    std::uint64_t id_;
    std::uint64_t version_;
    std::uint64_t upload_count_ = 0;
    // Partial applies since the last whole one, oldest first; versions at or before known_after_ are unknown.
    struct Change {
        std::uint64_t version = 0;
        DirtyRegion region;
    };
    static constexpr std::size_t kHistory = 8;
    std::vector<Change> history_;
    std::uint64_t known_after_ = 0;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    bool readable_ = true;
};

}  // namespace engine
