#pragma once
// A few rectangles of whole pixels that together hold everything that changed: what a texture's owner wrote
// since the last upload, or what part of the screen a frame has to draw again. Rectangles that touch are
// merged, and past the capacity the two whose union grows least are merged, so the region stays a handful
// of rectangles whatever is added.
#include <array>
#include <cstddef>

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
    constexpr bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both (an empty one adds nothing).
PixelRect united(const PixelRect& a, const PixelRect& b);
// The overlap, empty when there is none.
PixelRect intersection(const PixelRect& a, const PixelRect& b);
// Whether the two overlap or share an edge.
bool touching(const PixelRect& a, const PixelRect& b);

class DirtyRegion {
public:
    static constexpr std::size_t kCapacity = 8;

    void add(PixelRect r);
    void add(const DirtyRegion& other);
    void clear() { count_ = 0; }
    // Everything clipped to `bounds`; rectangles left empty are dropped.
    void clip(const PixelRect& bounds);

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const PixelRect& operator[](std::size_t i) const { return rects_[i]; }
    const PixelRect* begin() const { return rects_.data(); }
    const PixelRect* end() const { return rects_.data() + count_; }
    long long area() const;
    PixelRect bounds() const;

private:
    void remove(std::size_t i);

    std::array<PixelRect, kCapacity + 1> rects_{};
    std::size_t count_ = 0;
};

}  // namespace engine
