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

// Once this much of `screen` has changed the caller draws it whole: what else changed no longer matters.
struct WholeAt {
    engine::PixelRect screen;
    long long pixels = 0;
};

// Positions of every hash of a frame, to find the next occurrence after an index. Its tables are kept from
// frame to frame: a frame where everything moved would otherwise allocate for every item.
class Occurrences {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    void index(const std::vector<ItemRecord>& items);
    // The first index >= from holding `hash`, or npos.
    std::size_t next(std::uint64_t hash, std::size_t from) const;

private:
    std::size_t slot(std::uint64_t hash) const;

    const std::vector<ItemRecord>* items_ = nullptr;
    std::vector<std::size_t> first_;  // open addressing: each hash's first index, npos where free
    std::vector<std::size_t> later_;  // per index: the next index with the same hash
    std::size_t mask_ = 0;
};

// Tells what differs between two frames, keeping its indexes for the next.
class FrameDiff {
public:
    // Adds to `out` everything that differs between the two frames; with `whole_at`, it may stop as soon
    // as `out` covers more than that share of the screen.
    void changes(const std::vector<ItemRecord>& before, const std::vector<ItemRecord>& now, const TextureChangeArea& texture_area,
                 engine::DirtyRegion& out, const WholeAt* whole_at = nullptr);

private:
    Occurrences in_before_, in_now_;
};

}  // namespace platform
