#include "platform/sdl/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace platform {

void RecordHash::bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    word(n);
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        word(v);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    word(tail);
}

void RecordHash::floats(const float* f, std::size_t n) {
    // Four floats a step on two independent chains (each step a bijection of its input), folded at the
    // end: a frame hashes every corner of every item, and one serial chain was a tenth of a still frame.
    std::size_t i = 0;
    if (n >= 4) {
        std::uint64_t a = h, b = h ^ 0x632be59bd9b4e019ull;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t x, y;
            std::memcpy(&x, &f[i], 8);
            std::memcpy(&y, &f[i + 2], 8);
            a = (a ^ x) * 0xff51afd7ed558ccdull;
            a ^= a >> 29;
            b = (b ^ y) * 0xc4ceb9fe1a85ec53ull;
            b ^= b >> 29;
        }
        word(a);
        word(b);
    }
    f += i;
    n -= i;
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        std::uint32_t a, b;
        std::memcpy(&a, &f[k], 4);
        std::memcpy(&b, &f[k + 1], 4);
        word((static_cast<std::uint64_t>(a) << 32) | b);
    }
    if (n % 2) {
        std::uint32_t a;
        std::memcpy(&a, &f[n - 1], 4);
        word(a);
    }
}

void Occurrences::index(const std::vector<ItemRecord>& items) {
    std::size_t size = 16;
    while (size < 2 * items.size()) size *= 2;
    items_ = &items;
    mask_ = size - 1;
    first_.assign(size, npos);
    later_.resize(items.size());
    // Last to first, so that each hash's indexes chain in increasing order.
    for (std::size_t i = items.size(); i-- > 0;) {
        const std::size_t s = slot(items[i].hash);
        later_[i] = first_[s];
        first_[s] = i;
    }
}

std::size_t Occurrences::slot(std::uint64_t hash) const {
    // The records' hashes are mixed already: their low bits pick the slot.
    std::size_t s = static_cast<std::size_t>(hash) & mask_;
    while (first_[s] != npos && (*items_)[first_[s]].hash != hash) s = (s + 1) & mask_;
    return s;
}

std::size_t Occurrences::next(std::uint64_t hash, std::size_t from) const {
    for (std::size_t k = first_[slot(hash)]; k != npos; k = later_[k])
        if (k >= from) return k;
    return npos;
}

void FrameDiff::changes(const std::vector<ItemRecord>& before, const std::vector<ItemRecord>& now,
                        const TextureChangeArea& texture_area, engine::DirtyRegion& out, const WholeAt* whole_at) {
    // Same items in the same order is the common case, and needs no index.
    std::size_t i = 0, j = 0;
    while (i < before.size() && j < now.size() && before[i].hash == now[j].hash) ++i, ++j;
    if (i == before.size() && j == now.size()) return;

    // Whether enough has changed for the caller to draw the screen whole. The rectangles of a region never
    // touch, so their areas add up.
    auto enough = [&] {
        if (!whole_at) return false;
        long long on_screen = 0;
        for (const engine::PixelRect& r : out) on_screen += intersection(r, whole_at->screen).area();
        return on_screen > whole_at->pixels;
    };
    // Built only when items came, went or moved; a frame of changed colours or textures does without.
    bool indexed = false;
    engine::DirtyRegion area;
    while (i < before.size() && j < now.size()) {
        if (enough()) return;
        const ItemRecord& b = before[i];
        const ItemRecord& n = now[j];
        if (b.hash == n.hash) {
            ++i, ++j;
            continue;
        }
        if (b.shape_hash == n.shape_hash && b.texture == n.texture && b.texture) {
            area.clear();
            if (texture_area && texture_area(b, n, area)) out.add(area);
            else out.add(united(b.bounds, n.bounds));
            ++i, ++j;
            continue;
        }
        // Skip whichever side reaches a match sooner: old items that went, or new ones that came.
        if (!indexed) in_before_.index(before), in_now_.index(now), indexed = true;
        const std::size_t k_old = in_before_.next(n.hash, i + 1);
        const std::size_t k_new = in_now_.next(b.hash, j + 1);
        if (k_old == Occurrences::npos && k_new == Occurrences::npos) {
            out.add(b.bounds);
            out.add(n.bounds);
            ++i, ++j;
        } else if (k_new == Occurrences::npos || (k_old != Occurrences::npos && k_old - i <= k_new - j)) {
            for (; i < k_old; ++i) out.add(before[i].bounds);
        } else {
            for (; j < k_new; ++j) out.add(now[j].bounds);
        }
    }
    for (; i < before.size() && !enough(); ++i) out.add(before[i].bounds);
    for (; j < now.size() && !enough(); ++j) out.add(now[j].bounds);
}

}  // namespace platform
