#pragma once
// Which parts of the screen a frame has to draw again, from a short record of every item of this frame and
// of the last one. Items whose record did not change and that keep their order among the other unchanged
// items show the same pixels as before; every other item's old and new extent is drawn again. An item that
// changed only its texture's version may name a smaller area (what the texture's owner rewrote).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/dirty_region.h"

namespace engine {
class Texture;
}

namespace platform {

struct ItemRecord {
    std::uint64_t hash = 0;        // everything that decides the item's pixels
    std::uint64_t shape_hash = 0;  // the same without the texture's version
    const engine::Texture* texture = nullptr;
    std::uint64_t texture_version = 0;
    engine::PixelRect bounds;      // screen pixels the item may touch
};

// Small word-at-a-time hashing for the records.
struct RecordHash {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void word(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    void bytes(const void* data, std::size_t n);
    void floats(const float* f, std::size_t n);
};

// Called for an unchanged item whose texture's version moved: adds the screen area that shows what changed
// and returns true, or returns false to have the item's whole extent drawn again.
using TextureChangeArea = std::function<bool(const ItemRecord& before, const ItemRecord& now, engine::DirtyRegion& out)>;

// Adds to `out` everything that differs between the two frames.
void frame_changes(const std::vector<ItemRecord>& before, const std::vector<ItemRecord>& now,
                   const TextureChangeArea& texture_area, engine::DirtyRegion& out);

}  // namespace platform
