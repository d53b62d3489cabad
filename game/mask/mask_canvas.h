#pragma once
// The pixel core of a mask: an RGBA8 working image (rows from v = 0 up, 4 bytes per pixel) and the stamps
// that rewrite its alpha. It knows nothing of the engine, so it can be tested and measured on its own.
//
// The canvas does not own the working image: it works in place on a buffer that its owner keeps (the mask's
// working texture), so an upload never has to copy. It does own the clearing image.
//
// The number of fully transparent pixels is kept up to date on every write, so the coverage value is known at
// any moment without a scan; full_scan_transparent() is the reference that proves it.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/dirty_region.h"

namespace game {

// The shape of a disc stamp as the mask keeps it: r, 2r, r² and 4r² (the square's cell count). The four are
// kept apart on purpose: a mask that changes its radius without recomputing the others still stamps the
// shape these values describe.
struct DiscShape {
    int r = 24;
    int size_x1 = 48;    // cells per row of the square
    int r_squared = 576;
    int cells = 2304;    // cells of the square that are visited
    static DiscShape of_radius(int radius) {
        return {radius, 2 * radius, radius * radius, 4 * radius * radius};
    }
    constexpr bool operator==(const DiscShape&) const = default;
};

// A brush image, as R, G, B, A bytes, rows in order.
struct BrushImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Coverage of a working image of `bytes` length with `transparent` pixels of alpha 0:
// 100 × (transparent − others) ÷ pixels, in single precision exactly as (S ÷ L) × 100 × 4.
float coverage_value(std::int64_t transparent, std::size_t bytes);

// Counts the pixels whose alpha byte is 0, four pixels per step, without branches (SSE2 where there is
// one, 64-bit words otherwise; the word version is kept callable so both are tested).
std::int64_t count_transparent(std::span<const std::uint8_t> rgba);
std::int64_t count_transparent_portable(std::span<const std::uint8_t> rgba);

// Truncates toward zero into a pixel coordinate; NaN and huge values land far outside every canvas.
int trunc_to_pixel(float v);

class MaskCanvas {
public:
    MaskCanvas() = default;

    // Works on `pixels` (4·width·height bytes) from now on and counts its transparent pixels once.
    void attach(std::span<std::uint8_t> pixels, int width, int height);
    void detach();

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<std::uint8_t> pixels() { return pixels_; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }

    // The clearing image, same size as the canvas. Without one the clearing image is taken to be the opaque
    // white that ClearImage fills with, so restoring and erasing with the image stay defined.
    void set_clear_image(std::vector<std::uint8_t> rgba);
    void drop_clear_image();
    bool has_clear_image() const { return !clear_.empty(); }
    std::span<const std::uint8_t> clear_image() const { return clear_; }

    // ---- stamps (alpha only, allocation-free) ----
    // Disc at (x, y): offsets over the shape's square, cells with dx² + dy² ≤ r²; alpha ← paint_alpha, or the
    // clearing image's alpha when paint_alpha is 255. Cells outside the canvas are skipped.
    void stamp_disc(int x, int y, const DiscShape& shape, std::uint8_t paint_alpha);
    // The same cells, visited one by one over the whole square: the reference for stamp_disc.
    void stamp_disc_per_cell(int x, int y, const DiscShape& shape, std::uint8_t paint_alpha);
    // Brush image blended toward paint_alpha (or the clearing alpha at 255) with strength × b × 0.01, its
    // corner clamped inside the canvas (row 1 at the bottom). `lock` (optional, canvas-sized) lets a cell be
    // painted only where its first byte is 1.
    void stamp_brush(int px, int py, const BrushImage& brush, float strength, std::uint8_t paint_alpha,
                     std::span<const std::uint8_t> lock = {});
    // All four bytes of the clearing image inside the disc.
    void erase_with_image(int x, int y, const DiscShape& shape);
    // All four bytes of one pixel, by coordinates or by byte index of its first byte.
    void put_pixel(int x, int y, engine::Color32 c);
    void put_pixel_at_byte(std::int64_t index, engine::Color32 c);

    // ---- whole image ----
    void fill(engine::Color32 c);
    void restore_clear_image();  // working image ← clearing image
    void zero_alpha();           // every alpha ← 0, colours kept

    // ---- what changed ----
    // The cells written since the last clear_changes() (canvas coordinates, rows from v = 0 up), so an
    // upload can take only those.
    const engine::DirtyRegion& changes() const { return changes_; }
    void clear_changes() { changes_.clear(); }

    // ---- coverage ----
    std::int64_t transparent_count() const { return transparent_; }
    std::int64_t full_scan_transparent() const { return count_transparent(pixels_); }
    float coverage() const { return coverage_value(transparent_, pixels_.size()); }

private:
    const std::vector<int>& spans_for(const DiscShape& shape);
    // Notes the cells [x0, x1) x [y0, y1), clipped to the canvas, as changed.
    void touch(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    void touch_all() { changes_.add({0, 0, width_, height_}); }
    std::uint32_t clear_pixel(std::size_t index) const;

    std::span<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> clear_;
    std::int64_t clear_transparent_ = 0;
    std::int64_t transparent_ = 0;
    // Half width of each row of the disc (index dy + r), computed once per shape.
    DiscShape spans_shape_{-1, 0, 0, 0};
    std::vector<int> spans_;
    engine::DirtyRegion changes_;
};

// The joining line: a 4-connected path from start to end; every (interval + 1)-th point, counting the start
// as the first, gets stamp(x, y). With interval 0 every point is stamped.
template <class Stamp>
void walk_line(int x0, int y0, int x1, int y1, int interval, Stamp&& stamp) {
    const std::int64_t dx = x1 > x0 ? std::int64_t(x1) - x0 : std::int64_t(x0) - x1;
    const std::int64_t dy = y1 > y0 ? std::int64_t(y1) - y0 : std::int64_t(y0) - y1;
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx - dy;
    int x = x0, y = y0, n = 0;
    for (;;) {
        if (++n > interval) {
            stamp(x, y);
            n = 0;
        }
        if (x == x1 && y == y1) return;
        const std::int64_t e2 = 2 * err;
        if (e2 > -dy) {
            x += sx;
            err -= dy;
        } else if (e2 < dx) {
            y += sy;
            err += dx;
        }
    }
}

}  // namespace game
