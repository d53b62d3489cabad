/*
 * Keeps a texture's pixels in one of two states, resident in pixels_ or released with only the
 * source left to read them from. Reading brings released pixels back, while writing also drops the
 * source. Each apply() draws a new version from one counter and notes what changed, so that
 * changed_since() can tell a backend which region to upload again.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"

namespace engine {

std::uint64_t Texture::next_version() {
    // Atomic, so textures made on several threads still get distinct numbers; the first one is 1.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

void Texture::apply() {
    version_ = next_version();
    ++upload_count_;
    history_.clear();
    // An older version now gets false from changed_since().
    known_after_ = version_;
}

void Texture::apply(const DirtyRegion& changed) {
    DirtyRegion inside = changed;
    // Clipping comes first, so a region wholly outside the texture uses up no version and no
    // history slot.
    inside.clip({0, 0, width_, height_});
    if (inside.empty()) return;
    version_ = next_version();
    ++upload_count_;
    if (history_.size() == kHistory) {
        // The ninth partial apply drops the oldest. A caller at exactly the dropped version still
        // gets an exact answer, since all later changes are kept.
        known_after_ = history_.front().version;
        history_.erase(history_.begin());
    }
    history_.push_back({version_, inside});
}

bool Texture::changed_since(std::uint64_t version, DirtyRegion& out) const {
    out.clear();
    if (version >= version_) return true;
    if (version < known_after_) return false;
    for (const Change& c : history_)
        if (c.version > version) out.add(c.region);
    return true;
}

Texture::Texture(int width, int height, std::string name)
    : name_(std::move(name)), id_(next_version()), version_(id_) {
    resize(width, height);
}

void Texture::resize(int width, int height) {
    source_.reset();
    // released_ may be true only while source_ is set, because pixels() calls the source without
    // checking it.
    released_ = false;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

void Texture::set_source(int width, int height, PixelSource source) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    source_ = source ? std::make_shared<const PixelSource>(std::move(source)) : nullptr;
    if (source_) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(pixels_);
        released_ = true;
    } else {
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
        released_ = false;
    }
}

void Texture::release_pixels() const {
    if (!source_ || released_) return;
    std::vector<std::uint8_t>().swap(pixels_);
    released_ = true;
}

bool Texture::read_source(std::vector<std::uint8_t>& into) const {
    if (!source_) return false;
    const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    into.resize(size);
    return (*source_)(into) && into.size() == size;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (released_) {
        // Cleared before the read, so a failing source is logged once and not tried again on each
        // access.
        released_ = false;
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
        if (!(*source_)(pixels_)) {
            Log::error("Texture '" + name_ + "': its pixels cannot be read again; it shows transparent");
            std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
        }
    }
    return pixels_;
}

void Texture::own_pixels() {
    // Must come before the reset, as released pixels can only be read through the source.
    static_cast<const Texture&>(*this).pixels();
    source_.reset();
}

std::vector<std::uint8_t>& Texture::pixels() {
    own_pixels();
    return pixels_;
}

Color32 Texture::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    pixels();
    // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Texture::set_pixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    own_pixels();
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
}

void Texture::fill(Color32 c) {
    own_pixels();
    for (std::size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        pixels_[i] = c.r;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.b;
        pixels_[i + 3] = c.a;
    }
}

}  // namespace engine
