/*
 * Rewrites the pixels of an RGBA8 image in place and keeps a running count of those with alpha 0.
 * A write clips its shape to the canvas, reports the area through touch, stores the bytes and adds
 * the change in transparent pixels to transparent_. Discs whose four values agree go row by row
 * over half widths cached in spans_; other shapes are walked cell by cell. Paint alpha 255 means
 * restoring from the clearing image, or from opaque white without one. attach has to come first,
 * since the stamps leave an empty canvas alone.
 */
#include "game/mask/mask_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace game {

namespace {

// A pixel read as one 32-bit word; the alpha byte (byte 3) sits where the platform's byte order puts it.
constexpr int kAlphaShift = std::endian::native == std::endian::little ? 24 : 0;
// This is 0xFF000000 on a little-endian machine and 0x000000FF on a big-endian one, so the word
// code needs no byte swaps.
constexpr std::uint32_t kAlphaMask = 0xFFu << kAlphaShift;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Copied with memcpy because the address need not be a multiple of 4: put_pixel_at_byte may write
// at any byte index.
inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline std::uint32_t pack(engine::Color32 c) {
    const std::uint8_t b[4] = {c.r, c.g, c.b, c.a};
    return load32(b);
}

// Exact floor(sqrt(v)) for v >= 0.
int isqrt(std::int64_t v) {
    // The floating-point root is only a first guess; the two loops move it to the s with s² <= v <
    // (s + 1)². For radius 5 and row 2, v is 25 - 4 = 21 and the result is 4.
    auto s = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
    while (s * s > v) --s;
    while ((s + 1) * (s + 1) <= v) ++s;
    return static_cast<int>(s);
}

// Past this radius 4r² no longer fits an int; such a shape cannot be one set-up computed.
constexpr int kLargestDiscRadius = 23170;

// The bound is tested before of_radius is called, so its int products cannot overflow: 4 × 23170²
// is 2147395600, just under the int limit of 2147483647, while 23171 would pass it.
inline bool is_plain_disc(const DiscShape& s) {
    return s.r > 0 && s.r <= kLargestDiscRadius && s == DiscShape::of_radius(s.r);
}

std::uint8_t blend_alpha(std::uint8_t a, std::uint8_t target, float t) {
    const float v = static_cast<float>(a) + t * static_cast<float>(int(target) - int(a));
    // NaN passes through clamp, and casting it to an integer is undefined, so the old alpha is
    // kept.
    if (!(v == v)) return a;
    return static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0f, 255.0f));
}

// One row of a disc: alpha ← `alpha_bits` for n pixels; returns how many of them were transparent before.
std::int64_t write_alpha_run(std::uint8_t* row, int n, std::uint32_t alpha_bits) {
    std::int64_t was_zero = 0;
    int i = 0;
#if defined(__SSE2__)
    if constexpr (kAlphaShift == 24) {
        const __m128i mask = _mm_set1_epi32(static_cast<int>(kAlphaMask));
        const __m128i bits = _mm_set1_epi32(static_cast<int>(alpha_bits));
        const __m128i zero = _mm_setzero_si128();
        __m128i zeros = zero;  // lanes count down by one per transparent pixel
        for (; i + 4 <= n; i += 4) {
            auto* p = reinterpret_cast<__m128i*>(row + 4 * i);
            const __m128i v = _mm_loadu_si128(p);
            zeros = _mm_add_epi32(zeros, _mm_cmpeq_epi32(_mm_and_si128(v, mask), zero));
            _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(mask, v), bits));
        }
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), zeros);
        // The lanes hold negative counts, hence the sign change. They cannot overflow, as each
        // drops by at most one per four pixels of an int-sized row.
        was_zero = -(std::int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3]);
    }
#endif
    // Takes up at i, so it handles the last three pixels at most after the vector loop, or the
    // whole row without it.
    for (; i < n; ++i) {
        const std::uint32_t v = load32(row + 4 * i);
        was_zero += (v & kAlphaMask) == 0;
        store32(row + 4 * i, (v & ~kAlphaMask) | alpha_bits);
    }
    return was_zero;
}

// One row of a disc in the restore style: alpha ← the clearing image's alpha. Adds the transparent pixels
// before and after to the two counts.
void restore_alpha_run(std::uint8_t* row, const std::uint8_t* src, int n, std::int64_t& was_zero,
                       std::int64_t& now_zero) {
    int i = 0;
#if defined(__SSE2__)
    if constexpr (kAlphaShift == 24) {
        const __m128i mask = _mm_set1_epi32(static_cast<int>(kAlphaMask));
        const __m128i zero = _mm_setzero_si128();
        __m128i before = zero, after = zero;
        for (; i + 4 <= n; i += 4) {
            auto* p = reinterpret_cast<__m128i*>(row + 4 * i);
            const __m128i v = _mm_loadu_si128(p);
            const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i)), mask);
            before = _mm_add_epi32(before, _mm_cmpeq_epi32(_mm_and_si128(v, mask), zero));
            after = _mm_add_epi32(after, _mm_cmpeq_epi32(c, zero));
            _mm_storeu_si128(p, _mm_or_si128(_mm_andnot_si128(mask, v), c));
        }
        alignas(16) std::int32_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), before);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), after);
        // The lanes are zero or negative, so subtracting them adds to the caller's totals.
        was_zero -= std::int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        now_zero -= std::int64_t(lanes[4]) + lanes[5] + lanes[6] + lanes[7];
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t v = load32(row + 4 * i);
        const std::uint32_t c = load32(src + 4 * i) & kAlphaMask;
        was_zero += (v & kAlphaMask) == 0;
        now_zero += c == 0;
        store32(row + 4 * i, (v & ~kAlphaMask) | c);
    }
}

}  // namespace

// Runs from -100 with no transparent pixel to 100 with nothing else. For 4 pixels (16 bytes), 3 of
// them transparent, s is 3 - 1 = 2 and the result is 2 / 16 × 100 × 4 = 50. bytes must not be 0,
// or the division yields NaN.
float coverage_value(std::int64_t transparent, std::size_t bytes) {
    const auto pixels = static_cast<std::int64_t>(bytes / 4);
    const std::int64_t s = transparent - (pixels - transparent);
    return (static_cast<float>(s) / static_cast<float>(bytes)) * 100.0f * 4.0f;
}

std::int64_t count_transparent_portable(std::span<const std::uint8_t> rgba) {
    const std::uint8_t* p = rgba.data();
    const std::size_t pixels = rgba.size() / 4;
    const std::size_t quads = pixels / 4;
    // Two pixels per 64-bit word; each alpha is moved into the low byte of its 32-bit lane, and adding 255
    // carries into bit 8 exactly when the alpha is not 0. The lanes then count the covered pixels.
    constexpr std::uint64_t kLow = 0x000000FF000000FFull;
    // After the shift by 8 the two carries sit in bits 0 and 32. The mask also drops what the
    // upper lane's low byte leaves in bits 24 to 31.
    constexpr std::uint64_t kCarry = 0x0000000100000001ull;
    std::uint64_t covered = 0;
    for (std::size_t q = 0; q < quads; ++q, p += 16) {
        std::uint64_t a = load64(p), b = load64(p + 8);
        // In a big-endian word bytes 3 and 7 are already the low bytes of the two halves, so only
        // little-endian words are shifted.
        if constexpr (std::endian::native == std::endian::little) {
            a >>= 24;
            b >>= 24;
        }
        a &= kLow;
        b &= kLow;
        covered += (((a + kLow) >> 8) & kCarry) + (((b + kLow) >> 8) & kCarry);
    }
    std::int64_t nonzero = static_cast<std::int64_t>((covered & 0xFFFFFFFFull) + (covered >> 32));
    for (std::size_t i = quads * 4; i < pixels; ++i) nonzero += rgba[4 * i + 3] != 0;
    return static_cast<std::int64_t>(pixels) - nonzero;
}

std::int64_t count_transparent(std::span<const std::uint8_t> rgba) {
#if defined(__SSE2__)
    if constexpr (kAlphaShift == 24) {
        const std::uint8_t* p = rgba.data();
        const std::size_t pixels = rgba.size() / 4;
        const std::size_t quads = pixels / 4;
        // Four pixels per step: lanes whose alpha is 0 compare to all ones (-1) and are subtracted. The lane
        // counters are folded into 64 bits before they could overflow.
        const __m128i mask = _mm_set1_epi32(static_cast<int>(kAlphaMask));
        const __m128i zero = _mm_setzero_si128();
        std::int64_t zeros = 0;
        std::size_t q = 0;
        while (q < quads) {
            // A lane grows by at most 1 per step, so blocks of 2^30 steps stay within 32 bits.
            const std::size_t stop = std::min(quads, q + (std::size_t(1) << 30));
            __m128i acc = zero;
            for (; q < stop; ++q, p += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                acc = _mm_sub_epi32(acc, _mm_cmpeq_epi32(_mm_and_si128(v, mask), zero));
            }
            alignas(16) std::uint32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
            zeros += std::int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
        }
        for (std::size_t i = quads * 4; i < pixels; ++i) zeros += rgba[4 * i + 3] == 0;
        return zeros;
    }
#endif
    return count_transparent_portable(rgba);
}

int trunc_to_pixel(float v) {
    // Far enough outside any canvas (4096 at most) that a stamp there paints nothing, near enough that a line
    // to it stays a bounded walk.
    constexpr float kFar = 1 << 20;
    // Tested before the clamp, which would let NaN through to an undefined cast. The fraction is
    // cut toward zero, so both 0.7 and -0.7 land on pixel 0.
    if (!(v == v)) return -static_cast<int>(kFar);
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// Only the span is kept, so the buffer has to stay alive and in place until detach or the next
// attach. Changes noted for the former buffer are dropped and the entire new canvas is marked,
// which needs width_ and height_ set first.
void MaskCanvas::attach(std::span<std::uint8_t> pixels, int width, int height) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    transparent_ = count_transparent(pixels_);
    changes_.clear();
    touch_all();
}

// The ends are exclusive and 64 bits wide, because callers add a radius to coordinates that may
// lie far outside. Clipping comes before the narrowing to int: columns -14 to 34 become 0 to 34,
// and an empty area is not noted.
void MaskCanvas::touch(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    x0 = std::max<std::int64_t>(x0, 0), y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, width_), y1 = std::min<std::int64_t>(y1, height_);
    if (x1 <= x0 || y1 <= y0) return;
    changes_.add({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
}

void MaskCanvas::detach() {
    pixels_ = {};
    width_ = height_ = 0;
    transparent_ = 0;
}

void MaskCanvas::set_clear_image(std::vector<std::uint8_t> rgba) {
    clear_ = std::move(rgba);
    // Counted once here so that restore_clear_image can take the number over without scanning.
    clear_transparent_ = count_transparent(clear_);
}

void MaskCanvas::drop_clear_image() {
    clear_.clear();
    // Clearing alone would keep the capacity, and with it the memory of a whole image.
    clear_.shrink_to_fit();
    clear_transparent_ = 0;
}

std::uint32_t MaskCanvas::clear_pixel(std::size_t index) const {
    return index * 4 + 4 <= clear_.size() ? load32(&clear_[index * 4]) : kOpaqueWhite;
}

// Holds the half widths of the last shape only, so switching between two radii recomputes them
// each time. The first call always fills the table, because spans_shape_ starts with radius -1,
// which no plain disc has. The returned reference is overwritten by the next call with another
// shape.
const std::vector<int>& MaskCanvas::spans_for(const DiscShape& shape) {
    if (!(shape == spans_shape_)) {
        const int r = shape.r;
        // Room for the largest brush once, so changing the radius later never allocates.
        if (spans_.capacity() < 2000) spans_.reserve(std::max(2000, 2 * r));
        spans_.resize(static_cast<std::size_t>(2 * r));
        for (int dy = -r; dy < r; ++dy)
            spans_[static_cast<std::size_t>(dy + r)] = isqrt(std::int64_t(r) * r - std::int64_t(dy) * dy);
        spans_shape_ = shape;
    }
    return spans_;
}

void MaskCanvas::stamp_disc(int x, int y, const DiscShape& shape, std::uint8_t paint_alpha) {
    if (pixels_.empty()) return;
    if (!is_plain_disc(shape)) {
        stamp_disc_per_cell(x, y, shape, paint_alpha);
        return;
    }
    const int r = shape.r;
    // Limits the rows to those on the canvas, so the loop needs no test per row. With height 100,
    // y = 95 and r = 24, dy runs from -24 to 4.
    const int dy_lo = static_cast<int>(std::max<std::int64_t>(-r, -std::int64_t(y)));
    const int dy_hi = static_cast<int>(std::min<std::int64_t>(r - 1, std::int64_t(height_) - 1 - y));
    if (dy_lo > dy_hi) return;
    touch(std::int64_t(x) - r, std::int64_t(y) + dy_lo, std::int64_t(x) + r, std::int64_t(y) + dy_hi + 1);
    const std::vector<int>& spans = spans_for(shape);
    // Without a clearing image the plain path gives the same result, since the assumed white has
    // alpha 255 too.
    const bool restore = paint_alpha == 255 && !clear_.empty();
    const std::uint32_t alpha_bits = std::uint32_t(paint_alpha) << kAlphaShift;
    std::int64_t was_zero = 0, now_zero = 0;
    for (int dy = dy_lo; dy <= dy_hi; ++dy) {
        const int half = spans[static_cast<std::size_t>(dy + r)];
        const std::int64_t lo = std::max<std::int64_t>(std::int64_t(x) - half, 0);
        // The square spans offsets -r to r - 1, so the right side is cut one short where half
        // equals r. With r = 24 the middle row covers 24 cells to the left, the centre and 23 to
        // the right, 48 in all. Without the min this path would paint a cell that
        // stamp_disc_per_cell does not visit.
        const std::int64_t hi = std::min<std::int64_t>(std::int64_t(x) + std::min(half, r - 1), width_ - 1);
        if (lo > hi) continue;
        const std::size_t first = static_cast<std::size_t>(y + dy) * width_ + static_cast<std::size_t>(lo);
        const int n = static_cast<int>(hi - lo + 1);
        std::uint8_t* row = pixels_.data() + first * 4;
        if (restore) {
            // The same offset is used in both images, so they must agree in size and row order.
            restore_alpha_run(row, clear_.data() + first * 4, n, was_zero, now_zero);
        } else {
            was_zero += write_alpha_run(row, n, alpha_bits);
            if (paint_alpha == 0) now_zero += n;
        }
    }
    transparent_ += now_zero - was_zero;
}

void MaskCanvas::stamp_disc_per_cell(int x, int y, const DiscShape& shape, std::uint8_t paint_alpha) {
    if (pixels_.empty() || shape.size_x1 == 0) return;
    // The row count is rounded down by the division, and the extra 1 covers a last row that cells
    // fills only in part.
    touch(std::int64_t(x) - shape.r, std::int64_t(y) - shape.r, std::int64_t(x) + shape.size_x1 - shape.r + 1,
          std::int64_t(y) + shape.cells / shape.size_x1 - shape.r + 1);
    for (int k = 0; k < shape.cells; ++k) {
        // Splits the running number into column and row: with 48 cells per row and r = 24, k = 50
        // is column 2 of row 1, so dx = -22 and dy = -23. Their squares sum to 1013, above 576,
        // and the cell is skipped.
        const int dx = k % shape.size_x1 - shape.r;
        const int dy = k / shape.size_x1 - shape.r;
        if (std::int64_t(dx) * dx + std::int64_t(dy) * dy > shape.r_squared) continue;
        const std::int64_t px = std::int64_t(x) + dx, py = std::int64_t(y) + dy;
        if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
        const std::size_t index = static_cast<std::size_t>(px + py * width_);
        std::uint8_t& a = pixels_[index * 4 + 3];
        const std::uint8_t next =
            paint_alpha == 255 ? static_cast<std::uint8_t>((clear_pixel(index) & kAlphaMask) >> kAlphaShift)
                               : paint_alpha;
        // Adds 1 when the pixel becomes transparent, -1 when it stops being so, else 0. It needs
        // the old alpha, so it must precede the store.
        transparent_ += (next == 0) - (a == 0);
        a = next;
    }
}

void MaskCanvas::erase_with_image(int x, int y, const DiscShape& shape) {
    if (pixels_.empty()) return;
    // Replaces colour as well as alpha, and compares the old alpha with the new before overwriting
    // it.
    auto copy_cell = [this](std::size_t index) {
        const std::uint32_t c = clear_pixel(index);
        std::uint8_t* p = pixels_.data() + index * 4;
        transparent_ += ((c & kAlphaMask) == 0) - ((load32(p) & kAlphaMask) == 0);
        store32(p, c);
    };
    if (!is_plain_disc(shape)) {
        if (shape.size_x1 == 0) return;
        touch(std::int64_t(x) - shape.r, std::int64_t(y) - shape.r, std::int64_t(x) + shape.size_x1 - shape.r + 1,
              std::int64_t(y) + shape.cells / shape.size_x1 - shape.r + 1);
        for (int k = 0; k < shape.cells; ++k) {
            const int dx = k % shape.size_x1 - shape.r;
            const int dy = k / shape.size_x1 - shape.r;
            if (std::int64_t(dx) * dx + std::int64_t(dy) * dy > shape.r_squared) continue;
            const std::int64_t px = std::int64_t(x) + dx, py = std::int64_t(y) + dy;
            if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
            copy_cell(static_cast<std::size_t>(px + py * width_));
        }
        return;
    }
    const int r = shape.r;
    const std::vector<int>& spans = spans_for(shape);
    const int dy_lo = static_cast<int>(std::max<std::int64_t>(-r, -std::int64_t(y)));
    const int dy_hi = static_cast<int>(std::min<std::int64_t>(r - 1, std::int64_t(height_) - 1 - y));
    // For a disc wholly above or below the canvas dy_lo exceeds dy_hi, so touch drops the empty
    // area and the loop does not run.
    touch(std::int64_t(x) - r, std::int64_t(y) + dy_lo, std::int64_t(x) + r, std::int64_t(y) + dy_hi + 1);
    for (int dy = dy_lo; dy <= dy_hi; ++dy) {
        const int half = spans[static_cast<std::size_t>(dy + r)];
        const std::int64_t lo = std::max<std::int64_t>(std::int64_t(x) - half, 0);
        const std::int64_t hi = std::min<std::int64_t>(std::int64_t(x) + std::min(half, r - 1), width_ - 1);
        for (std::int64_t px = lo; px <= hi; ++px)
            copy_cell(static_cast<std::size_t>(y + dy) * width_ + static_cast<std::size_t>(px));
    }
}

void MaskCanvas::stamp_brush(int px, int py, const BrushImage& brush, float strength, std::uint8_t paint_alpha,
                             std::span<const std::uint8_t> lock) {
    if (pixels_.empty() || brush.empty()) return;
    const int w = brush.width, h = brush.height;
    if (brush.rgba.size() < std::size_t(w) * std::size_t(h) * 4) return;
    const int half = static_cast<int>(static_cast<float>(w) * 0.5f);
    // The corner is moved inside the canvas; the bottom row is 1, not 0, as the brush always did.
    std::int64_t sx = std::int64_t(px) - half;
    // On a canvas 100 wide, a 16-wide brush at px = 98 starts at 90, would end at 106 and is moved
    // back to 84.
    if (sx < 0)
        sx = 0;
    else if (sx + w >= width_)
        sx = std::int64_t(width_) - w;
    std::int64_t sy = std::int64_t(py) - half;
    if (sy < 1)
        sy = 1;
    else if (sy + h >= height_)
        sy = std::int64_t(height_) - h;
    const bool restore = paint_alpha == 255;
    touch(sx, sy, sx + w, sy + h);
    for (int j = 0; j < h; ++j) {
        const std::int64_t cy = sy + j;
        // A brush taller or wider than the canvas would reach past it; those cells are skipped.
        if (cy < 0 || cy >= height_) continue;
        for (int i = 0; i < w; ++i) {
            const std::uint8_t b = brush.rgba[(std::size_t(j) * w + i) * 4 + 3];
            if (b == 0) continue;
            const std::int64_t cx = sx + i;
            if (cx < 0 || cx >= width_) continue;
            const std::size_t index = static_cast<std::size_t>(cy * width_ + cx);
            // The lock has four bytes per pixel like the canvas; a pixel beyond its end counts as
            // locked.
            if (!lock.empty() && (index * 4 >= lock.size() || lock[index * 4] != 1)) continue;
            // Strength works as a percentage of the brush's alpha byte: strength 1 with b = 50
            // gives t = 0.5, halfway to the target. From b = 100 up t reaches 1 or more, and
            // blend_alpha clamps the overshoot.
            const float t = strength * static_cast<float>(b) * 0.01f;
            std::uint8_t& a = pixels_[index * 4 + 3];
            const std::uint8_t target =
                restore ? static_cast<std::uint8_t>((clear_pixel(index) & kAlphaMask) >> kAlphaShift) : paint_alpha;
            const std::uint8_t next = blend_alpha(a, target, t);
            transparent_ += (next == 0) - (a == 0);
            a = next;
        }
    }
}

void MaskCanvas::put_pixel(int x, int y, engine::Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    put_pixel_at_byte((std::int64_t(y) * width_ + x) * 4, c);
}

void MaskCanvas::put_pixel_at_byte(std::int64_t index, engine::Color32 c) {
    if (index < 0 || index + 4 > static_cast<std::int64_t>(pixels_.size())) return;
    // The four bytes may straddle two pixels when the index is not a pixel's first byte.
    const std::size_t first = static_cast<std::size_t>(index) / 4;
    const std::size_t last = std::min(static_cast<std::size_t>(index + 3) / 4, pixels_.size() / 4 - 1);
    // Counts the transparent ones among the pixels touched, before and after the store. For index
    // 6 the bytes 6 to 9 belong to pixels 1 and 2, and byte 7, the alpha of pixel 1, receives the
    // colour's second byte, so c.a alone cannot tell the change.
    auto zeros = [&] {
        std::int64_t z = 0;
        for (std::size_t p = first; p <= last; ++p) z += pixels_[p * 4 + 3] == 0;
        return z;
    };
    const std::int64_t before = zeros();
    for (std::size_t p = first; p <= last && width_ > 0; ++p)
        touch(std::int64_t(p % width_), std::int64_t(p / width_), std::int64_t(p % width_) + 1, std::int64_t(p / width_) + 1);
    store32(pixels_.data() + index, pack(c));
    transparent_ += zeros() - before;
}

void MaskCanvas::fill(engine::Color32 c) {
    const std::uint32_t v = pack(c);
    const std::size_t n = pixels_.size() / 4;
    for (std::size_t i = 0; i < n; ++i) store32(pixels_.data() + i * 4, v);
    transparent_ = c.a == 0 ? static_cast<std::int64_t>(n) : 0;
    touch_all();
}

void MaskCanvas::restore_clear_image() {
    // A missing clearing image has size 0 and so takes this branch on any attached canvas with
    // pixels.
    if (clear_.size() != pixels_.size()) {
        fill({255, 255, 255, 255});
        return;
    }
    std::copy(clear_.begin(), clear_.end(), pixels_.begin());
    transparent_ = clear_transparent_;
    touch_all();
}

// Keeping the colours lets a later stamp with paint alpha 255, which writes alpha only, bring the
// picture back.
void MaskCanvas::zero_alpha() {
    const std::size_t n = pixels_.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* p = pixels_.data() + i * 4;
        store32(p, load32(p) & ~kAlphaMask);
    }
    transparent_ = static_cast<std::int64_t>(n);
    touch_all();
}

}  // namespace game
