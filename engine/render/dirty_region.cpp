/*
 * Maintains a small unordered set of pixel rectangles in which no two touch: add() absorbs
 * neighbours first, then gives up tightness to stay within kCapacity. Removal swaps in the last
 * entry, so indices and order do not survive it, and the loops here are written around that.
 */
#include "engine/render/dirty_region.h"

#include <algorithm>
#include <limits>

namespace engine {

PixelRect united(const PixelRect& a, const PixelRect& b) {
    // An empty rectangle still has a position, which would otherwise stretch the union.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool touching(const PixelRect& a, const PixelRect& b) {
    return !a.empty() && !b.empty() && a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}

void DirtyRegion::remove(std::size_t i) {
    rects_[i] = rects_[count_ - 1];
    --count_;
}

void DirtyRegion::add(PixelRect r) {
    if (r.empty()) return;
    // A union can reach rectangles the new one did not, so merge until nothing touches.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < count_; ++i)
            if (touching(rects_[i], r)) {
                r = united(rects_[i], r);
                remove(i);
                merged = true;
                break;
            }
    }
    // The array has one slot beyond kCapacity for this entry, until the loop below lowers the
    // count.
    rects_[count_++] = r;
    while (count_ > kCapacity) {
        std::size_t best_i = 0, best_j = 1;
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < count_; ++i)
            for (std::size_t j = i + 1; j < count_; ++j) {
                // Two 10x10 squares 10 apart in a row cost 300 - 100 - 100 = 100 extra pixels.
                const long long grow = united(rects_[i], rects_[j]).area() - rects_[i].area() - rects_[j].area();
                if (grow < best) best = grow, best_i = i, best_j = j;
            }
        const PixelRect u = united(rects_[best_i], rects_[best_j]);
        // The higher index goes first: removing best_i first could move the rectangle at best_j
        // into its place.
        remove(best_j);
        remove(best_i);
        // The union may touch others, so it goes through add() again.
        add(u);
    }
}

void DirtyRegion::add(const DirtyRegion& other) {
    for (const PixelRect& r : other) add(r);
}

void DirtyRegion::clip(const PixelRect& bounds) {
    for (std::size_t i = 0; i < count_;) {
        rects_[i] = intersection(rects_[i], bounds);
        if (rects_[i].empty()) remove(i);
        else ++i;
    }
}

long long DirtyRegion::area() const {
    long long a = 0;
    // No two rectangles overlap, so no pixel is counted twice.
    for (const PixelRect& r : *this) a += r.area();
    return a;
}

PixelRect DirtyRegion::bounds() const {
    PixelRect b;
    for (const PixelRect& r : *this) b = united(b, r);
    return b;
}

}  // namespace engine
