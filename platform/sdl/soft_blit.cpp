#include "platform/sdl/soft_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::soft {

namespace {

using engine::PixelRect;

// Rows are worked through this many pixels at a time when they need a staging copy (flipped, rotated).
constexpr int kChunk = 256;

// x / 255 rounded to the nearest, exact for x up to 255 * 255.
inline std::uint32_t div255(std::uint32_t x) {
    // Adding x / 256 before the last shift makes up for dividing by 256 instead of 255. For 100 *
    // 100 = 10000: 10128 + 39 = 10167, and 10167 / 256 gives 39, as 10000 / 255 = 39.2 does. The
    // largest sum, for 65025, is 65407, so the vector versions can do this in unsigned 16-bit
    // lanes.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The engine's R, G, B, A bytes (read as a little-endian word) as ARGB.
inline std::uint32_t swizzle(std::uint32_t p) { return (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu); }

// Each channel is a weighted mean whose weights a and 255 - a add up to 255, so no sum passes
// 65025. With a = 128, a source value of 200 over 100 gives (25600 + 12700) / 255 = 150. Alpha
// blends 255 in place of a colour, which leaves an opaque target opaque.
inline std::uint32_t blend_pixel(std::uint32_t d, std::uint32_t s, std::uint32_t a) {
    const std::uint32_t inv = 255 - a;
    const std::uint32_t r = div255(((s >> 16) & 255) * a + ((d >> 16) & 255) * inv);
    const std::uint32_t g = div255(((s >> 8) & 255) * a + ((d >> 8) & 255) * inv);
    const std::uint32_t b = div255((s & 255) * a + (d & 255) * inv);
    const std::uint32_t al = div255(255 * a + (d >> 24) * inv);
    return (al << 24) | (r << 16) | (g << 8) | b;
}

// One source pixel (already ARGB) over one target pixel with the source's alpha scaled by `mod`.
inline void blend_one(std::uint32_t& d, std::uint32_t s, std::uint32_t mod) {
    std::uint32_t a = s >> 24;
    if (mod != 255) a = div255(a * mod);
    if (a == 0) return;
    d = a == 255 ? s : blend_pixel(d, s, a);
}

#if defined(__SSE2__)
// (y + (y >> 8)) >> 8 of y = x + 128 is (y * 257) >> 16 for every 16-bit y: one multiply for two shifts.
inline __m128i div255(__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257)); }

inline __m128i swizzle(__m128i p) {
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128i rb = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(p, low), 16), _mm_and_si128(_mm_srli_epi32(p, 16), low));
    return _mm_or_si128(_mm_and_si128(p, _mm_set1_epi32(static_cast<int>(0xff00ff00u))), rb);
}

// Two pixels as eight 16-bit lanes B G R A B G R A, blended.
template <bool Mod>
inline __m128i blend_half(__m128i s, __m128i d, __m128i mod16) {
    // 0xff picks lane 3 of each group of four, so the pixel's alpha is spread over its B, G, R and
    // A lanes.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xff), 0xff);
    if constexpr (Mod) a = div255(_mm_mullo_epi16(a, mod16));
    // The alpha lanes blend 255 over the target's: a + dst * (1 - a).
    const __m128i sv = _mm_or_si128(s, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
    // mullo keeps the low 16 bits of a product, which is all of it here as no product passes 255 *
    // 255. Clear pixels in a mixed group come out unchanged: (d * 255) / 255 is d again.
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255(_mm_add_epi16(_mm_mullo_epi16(sv, a), _mm_mullo_epi16(d, inv)));
}

// Four pixels at a time; returns how many were done.
template <bool Rgba, bool Mod>
int blend_sse2(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t mod) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i mod16 = _mm_set1_epi16(static_cast<short>(mod));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;  // clear: nothing to do
        if constexpr (Rgba) s = swizzle(s);
        if (!Mod && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = blend_half<Mod>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod16);
        const __m128i hi = blend_half<Mod>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define MENDERY_AVX2 1
// The same eight pixels at a time, on machines that have AVX2 (chosen when the program runs).
__attribute__((target("avx2"))) inline __m256i div255_avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// R and B change places within each pixel.
__attribute__((target("avx2"))) inline __m256i swizzle_avx2(__m256i p) {
    // The byte shuffle works within each 128-bit half separately, which is why the pattern for
    // four pixels is written twice.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9,
                                           8, 11, 14, 13, 12, 15);
    return _mm256_shuffle_epi8(p, order);
}

// blend_half on four pixels: the shuffles act on each 128-bit half alone, so alpha still spreads
// only within its own pixel.
template <bool Mod>
__attribute__((target("avx2"))) inline __m256i blend_half_avx2(__m256i s, __m256i d, __m256i mod16) {
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
    if constexpr (Mod) a = div255_avx2(_mm256_mullo_epi16(a, mod16));
    const __m256i sv = _mm256_or_si256(s, _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0));
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return div255_avx2(_mm256_add_epi16(_mm256_mullo_epi16(sv, a), _mm256_mullo_epi16(d, inv)));
}

template <bool Rgba, bool Mod>
__attribute__((target("avx2"))) int blend_avx2(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t mod) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i mod16 = _mm256_set1_epi16(static_cast<short>(mod));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // testz is true when no alpha bit is set in any of the eight pixels; the colour bits of
        // clear pixels do not matter.
        if (_mm256_testz_si256(s, alpha_bits)) continue;  // clear
        if constexpr (Rgba) s = swizzle_avx2(s);
        if (!Mod && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, alpha_bits), alpha_bits)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Unpacking splits each 128-bit half on its own, so lo holds pixels 0, 1, 4, 5 and hi
        // holds 2, 3, 6, 7. Packing works by halves too and puts them back in order 0 to 7, so no
        // permute is needed.
        const __m256i lo = blend_half_avx2<Mod>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod16);
        const __m256i hi = blend_half_avx2<Mod>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// The processor is asked once and the answer kept, as this is called for each row. Functions
// compiled for AVX2 must be reached only after it says yes, or the program stops on an illegal
// instruction.
bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

__attribute__((target("avx2"))) int to_argb_avx2(std::uint32_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), swizzle_avx2(p));
    }
    return i;
}

// Pairs (B B G G R R A A as bytes, two samples per 128-bit half) blended across by their weights (256 - fx,
// fx): per half the even sample's four channels, then the odd one's, as 16-bit words.
__attribute__((target("avx2"))) inline __m256i across_avx2(__m256i v, __m256i w_even, __m256i w_odd) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(v, zero), w_even), 8);
    const __m256i hi = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(v, zero), w_odd), 8);
    return _mm256_packus_epi32(lo, hi);
}

// Eight bilinear samples at a time: source positions in 16.16 from pixel centres, clamped to [0, w - 1] x
// [0, h - 1]. `base` is the source rectangle's top-left pixel. Returns how many were done: all n when `out`
// has room up to the next multiple of eight (the samples past n are clamped like any other, and unused).
// With `occ` (its blocks over the source rectangle, the steps short enough that eight samples and their
// neighbours lie within a block of the first), a group of eight whose first sample's block is clear is
// written clear without sampling.
__attribute__((target("avx2"))) int bilinear_avx2(std::uint32_t* out, int n, const std::uint32_t* base, int stride, int gx,
                                                  int gy, int dgx, int dgy, int max_gx, int max_gy, bool padded,
                                                  const Occupancy* occ) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(gx), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dgx)));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(gy), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dgy)));
    const __m256i step_x = _mm256_set1_epi32(dgx * 8), step_y = _mm256_set1_epi32(dgy * 8);
    const __m256i zero = _mm256_setzero_si256(), hi_x = _mm256_set1_epi32(max_gx), hi_y = _mm256_set1_epi32(max_gy);
    const __m256i vstride = _mm256_set1_epi32(stride), one = _mm256_set1_epi32(1);
    const __m256i last_x = _mm256_set1_epi32(max_gx >> 16), last_y = _mm256_set1_epi32(max_gy >> 16);
    // A pair of pixels (B G R A, B G R A) as B B G G R R A A, so one multiply-add blends a channel.
    const __m256i pair_order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8,
                                                12, 9, 13, 10, 14, 11, 15);
    int i = 0;
    const int end = padded ? n : n - 7;
    for (; i < end; i += 8) {
        if (occ) {
            const int sx = std::clamp(gx + i * dgx, 0, max_gx) >> 16, sy = std::clamp(gy + i * dgy, 0, max_gy) >> 16;
            if (occ->blocks[(sy / kBlock) * occ->columns + sx / kBlock] == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), zero);
                x = _mm256_add_epi32(x, step_x);
                y = _mm256_add_epi32(y, step_y);
                continue;
            }
        }
        const __m256i cx = _mm256_min_epi32(_mm256_max_epi32(x, zero), hi_x);
        const __m256i cy = _mm256_min_epi32(_mm256_max_epi32(y, zero), hi_y);
        // Each sample's column and the next are read as one pair; in the last column (where the weight of
        // the next is 0) the pair starts one earlier with all the weight on its second pixel.
        __m256i ix = _mm256_srli_epi32(cx, 16);
        __m256i fx = _mm256_and_si256(_mm256_srli_epi32(cx, 8), _mm256_set1_epi32(255));
        const __m256i at_end = _mm256_cmpeq_epi32(ix, last_x);
        ix = _mm256_add_epi32(ix, at_end);  // -1 where at the end
        fx = _mm256_or_si256(fx, _mm256_and_si256(at_end, _mm256_set1_epi32(256)));
        const __m256i iy = _mm256_srli_epi32(cy, 16);
        const __m256i row0 = _mm256_mullo_epi32(iy, vstride);
        const __m256i row1 = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_add_epi32(iy, one), last_y), vstride);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(cy, 8), _mm256_set1_epi32(255));
        // Horizontal weights (256 - fx, fx) as two 16-bit words per sample; vertical ones as fy in both.
        const __m256i wx = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), fx), _mm256_slli_epi32(fx, 16));
        const __m256i wy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
        const __m256i i0 = _mm256_add_epi32(row0, ix), i1 = _mm256_add_epi32(row1, ix);
        const auto* b64 = reinterpret_cast<const long long*>(base);
        // Samples 0-3, then 4-7: each 128-bit half of a gather holds two samples' pairs.
        __m256i rows[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i k0 = half ? _mm256_extracti128_si256(i0, 1) : _mm256_castsi256_si128(i0);
            const __m128i k1 = half ? _mm256_extracti128_si256(i1, 1) : _mm256_castsi256_si128(i1);
            const __m256i top = _mm256_shuffle_epi8(_mm256_i32gather_epi64(b64, k0, 4), pair_order);
            const __m256i bottom = _mm256_shuffle_epi8(_mm256_i32gather_epi64(b64, k1, 4), pair_order);
            // Weights per 128-bit half: the even sample of the half (unpacklo) and the odd one (unpackhi).
            const int s0 = 4 * half;
            const __m256i w_even = _mm256_permutevar8x32_epi32(wx, _mm256_setr_epi32(s0, s0, s0, s0, s0 + 2, s0 + 2, s0 + 2, s0 + 2));
            const __m256i w_odd =
                _mm256_permutevar8x32_epi32(wx, _mm256_setr_epi32(s0 + 1, s0 + 1, s0 + 1, s0 + 1, s0 + 3, s0 + 3, s0 + 3, s0 + 3));
            const __m256i h0 = across_avx2(top, w_even, w_odd), h1 = across_avx2(bottom, w_even, w_odd);
            const __m256i f = _mm256_permutevar8x32_epi32(wy, _mm256_setr_epi32(s0, s0, s0 + 1, s0 + 1, s0 + 2, s0 + 2, s0 + 3, s0 + 3));
            const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
            rows[half] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(h0, inv), _mm256_mullo_epi16(h1, f)), 8);
        }
        // Halves of the pack are samples 0, 1, 4, 5 | 2, 3, 6, 7: put back in order.
        const __m256i packed = _mm256_packus_epi16(rows[0], rows[1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xd8));
        x = _mm256_add_epi32(x, step_x);
        y = _mm256_add_epi32(y, step_y);
    }
    return std::min(i, n);
}
#endif

// The stride counts pixels, not bytes. Widening before the multiplication keeps large pictures
// from overflowing an int.
const std::uint32_t* row_of(const Source& s, int y) { return s.pixels + static_cast<std::ptrdiff_t>(y) * s.stride; }

// n source pixels set over n target pixels.
void set_row(std::uint32_t* dst, const std::uint32_t* src, int n, bool rgba) {
    // Replaces the target's pixels, alpha included; there is no extra alpha on this path.
    if (!rgba) std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
    else to_argb(dst, src, n);
}

// The geometry of one turned copy: its box on the screen and, per row, the columns the shape covers and the
// source position of the first.
struct TurnedRow {
    int i0 = 0, i1 = 0;         // columns of the box
    std::int64_t fx = 0, fy = 0;  // 16.16 source position at i0
};

struct Turn {
    static constexpr double kOne = 65536.0;
    PixelRect box;
    double cx, cy, w, h, c, s, kx, ky, su, sv, inv_c, inv_s;
    std::int64_t dfx, dfy;
    Flip flip;

    Turn(const PixelRect& src, float cx_, float cy_, float w_, float h_, double degrees, Flip f)
        : cx(cx_), cy(cy_), w(w_), h(h_), flip(f) {
        const double rad = degrees * 3.14159265358979323846 / 180.0;
        c = std::cos(rad);
        s = std::sin(rad);
        // The turned rectangle's extent on the screen.
        const double ex = 0.5 * (std::abs(w * c) + std::abs(h * s)), ey = 0.5 * (std::abs(w * s) + std::abs(h * c));
        box = {static_cast<int>(std::floor(cx - ex)) - 1, static_cast<int>(std::floor(cy - ey)) - 1,
               static_cast<int>(std::ceil(2 * ex)) + 3, static_cast<int>(std::ceil(2 * ey)) + 3};
        // A screen pixel's offset from the centre turned back by the angle is its point (u, v) in the upright
        // w x h rectangle; along a row u grows by cos and v falls by sin. Source pixels per rectangle unit:
        kx = src.w / w;
        ky = src.h / h;
        // Sampling runs in 16.16 fixed point over the source rectangle, flips folded into the steps.
        su = (flip.x ? -c : c) * kx * kOne;
        sv = (flip.y ? s : -s) * ky * kOne;
        inv_c = std::abs(c) < 1e-12 ? 0 : 1 / c;
        inv_s = std::abs(s) < 1e-12 ? 0 : -1 / s;
        dfx = static_cast<std::int64_t>(su);
        dfy = static_cast<std::int64_t>(sv);
    }

    // Row ty of the box within `d` (the box clipped); false when the shape leaves it empty. Made part of each
    // row loop, so that the machine's own rounding instructions are used where the loop has them.
    __attribute__((always_inline)) bool row(int ty, const PixelRect& d, TurnedRow& r) const {
        // Columns count from the unclipped box and the row's samples start where the shape does, so a pixel
        // comes out the same whatever clip it is drawn under (a partial redraw matches a whole one).
        const double dy = ty + 0.5 - cy, dx = box.x + 0.5 - cx;
        const double u = dx * c + dy * s + 0.5 * w, v = -dx * s + dy * c + 0.5 * h;
        double first = 0, last = box.w;
        span(u, c, inv_c, 0, w, first, last);
        span(v, -s, inv_s, 0, h, first, last);
        const int start = std::max(0, static_cast<int>(std::ceil(first - 1e-9)));
        r.i0 = std::max(start, d.x - box.x);
        r.i1 = std::min({box.w, d.right() - box.x, static_cast<int>(std::ceil(last - 1e-9))});
        if (r.i0 >= r.i1) return false;
        // Fixed-point source position of the shape's first column (flipped where asked), stepped to i0.
        const double fu0 = (flip.x ? w - (u + start * c) : u + start * c) * kx;
        const double fv0 = (flip.y ? h - (v - start * s) : v - start * s) * ky;
        r.fx = static_cast<std::int64_t>(fu0 * kOne) + dfx * (r.i0 - start);
        r.fy = static_cast<std::int64_t>(fv0 * kOne) + dfy * (r.i0 - start);
        return true;
    }

private:
    // The columns i of a row where lo <= a + i * k < hi (inv: 1 / k, taken once for every row).
    static void span(double a, double k, double inv, double lo, double hi, double& first, double& last) {
        if (std::abs(k) < 1e-12) {
            if (!(a >= lo && a < hi)) last = -1e18;
            return;
        }
        double i0 = (lo - a) * inv, i1 = (hi - a) * inv;
        if (k < 0) std::swap(i0, i1);
        first = std::max(first, i0);
        last = std::min(last, i1);
    }
};

// A run of up to kChunk samples of one row of a turned copy: where it goes, how many, the source position of
// its first.
struct TurnedChunk {
    std::uint32_t* out = nullptr;
    int n = 0;
    std::int64_t fx = 0, fy = 0;
};

// The runs of a turned copy within `d` (its box clipped), row by row.
class TurnedChunks {
public:
    TurnedChunks(const Target& to, const PixelRect& d, const Turn& t) : to_(to), d_(d), t_(t), ty_(d.y - 1) {}

    __attribute__((always_inline)) bool next(TurnedChunk& c) {
        while (i_ >= r_.i1) {
            if (++ty_ >= d_.bottom()) return false;
            if (!t_.row(ty_, d_, r_)) {
                i_ = r_.i1 = 0;
                continue;
            }
            i_ = r_.i0;
            fx_ = r_.fx;
            fy_ = r_.fy;
            row_ = to_.pixels + static_cast<std::ptrdiff_t>(ty_) * to_.stride + t_.box.x;
        }
        c = {row_ + i_, std::min(kChunk, r_.i1 - i_), fx_, fy_};
        i_ += c.n;
        fx_ += t_.dfx * c.n;
        fy_ += t_.dfy * c.n;
        return true;
    }

private:
    const Target& to_;
    const PixelRect& d_;
    const Turn& t_;
    int ty_, i_ = 0;
    TurnedRow r_;
    std::int64_t fx_ = 0, fy_ = 0;
    std::uint32_t* row_ = nullptr;
};

#if defined(MENDERY_AVX2)
// GCC 12's AVX-512 headers start some intrinsics from an undefined register, which -Wall reports; vectors
// passed between functions of one target warn of an ABI note that does not apply within this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
bool has_avx512() {
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return yes;
}

// One sample of each pair of pixels in `v` (per 128-bit lane: the even sample's two pixels, then the odd
// one's) blended across by its weights (256 - fx, fx): per channel the pair's two bytes as 16-bit words
// (`order`), multiplied and added. The sums fit 16 bits; the caller takes their top byte.
__attribute__((target("avx512f,avx512bw"))) inline __m512i across_avx512(__m512i v, __m512i order, __m512i w) {
    return _mm512_madd_epi16(_mm512_shuffle_epi8(v, order), w);
}

// The quads of four samples, every other one from `at`, in the lanes of one vector.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i four_quads(const std::uint32_t* quads, const int* at) {
    auto quad = [quads](int k) { return reinterpret_cast<const __m128i*>(quads + 4 * static_cast<std::ptrdiff_t>(k)); };
    __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(quad(at[0])));
    v = _mm512_inserti32x4(v, _mm_loadu_si128(quad(at[2])), 1);
    v = _mm512_inserti32x4(v, _mm_loadu_si128(quad(at[4])), 2);
    return _mm512_inserti32x4(v, _mm_loadu_si128(quad(at[6])), 3);
}

// Sixteen bilinear samples at a time where the machine has AVX-512 (chosen when the program runs), as
// bilinear_avx2 does eight: the same arithmetic, so the pixels are the same.
// With `quads` (quads_of the picture `base` starts, `width` pixels a row) each sample's four pixels are one
// load instead of two gathered pairs.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline int bilinear_avx512(
    std::uint32_t* out, int n, const std::uint32_t* base, int stride, int gx, int gy, int dgx, int dgy, int max_gx, int max_gy,
    const Occupancy* occ, const std::uint32_t* quads = nullptr, int width = 0) {
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i x = _mm512_add_epi32(_mm512_set1_epi32(gx), _mm512_mullo_epi32(steps, _mm512_set1_epi32(dgx)));
    __m512i y = _mm512_add_epi32(_mm512_set1_epi32(gy), _mm512_mullo_epi32(steps, _mm512_set1_epi32(dgy)));
    const __m512i step_x = _mm512_set1_epi32(dgx * 16), step_y = _mm512_set1_epi32(dgy * 16);
    const __m512i zero = _mm512_setzero_si512(), hi_x = _mm512_set1_epi32(max_gx), hi_y = _mm512_set1_epi32(max_gy);
    const __m512i vstride = _mm512_set1_epi32(stride), vwidth = _mm512_set1_epi32(width);
    const __m512i one = _mm512_set1_epi32(1), c255 = _mm512_set1_epi32(255);
    const __m512i c256 = _mm512_set1_epi32(256);
    const __m512i last_x = _mm512_set1_epi32(max_gx >> 16), last_y = _mm512_set1_epi32(max_gy >> 16);
    // A pair of pixels (B G R A, B G R A) as words B B G G R R A A, for the even sample of a lane and the odd.
    const __m512i even_pair = _mm512_broadcast_i32x4(_mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1));
    const __m512i odd_pair = _mm512_broadcast_i32x4(_mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1));
    // Per 128-bit lane m of half h: the weights of sample 8h + 2m (even) and 8h + 2m + 1 (odd).
    const __m512i even_of[2] = {_mm512_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6),
                                _mm512_setr_epi32(8, 8, 8, 8, 10, 10, 10, 10, 12, 12, 12, 12, 14, 14, 14, 14)};
    const __m512i odd_of[2] = {_mm512_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5, 7, 7, 7, 7),
                               _mm512_setr_epi32(9, 9, 9, 9, 11, 11, 11, 11, 13, 13, 13, 13, 15, 15, 15, 15)};
    const __m512i fy_of[2] = {_mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7),
                              _mm512_setr_epi32(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15)};
    // After the pack, lane m holds samples 2m, 2m + 1, 8 + 2m, 9 + 2m.
    const __m512i order = _mm512_setr_epi32(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    const auto* b64 = reinterpret_cast<const long long*>(base);
    auto clear_at = [&](int i) {
        const int sx = std::clamp(gx + i * dgx, 0, max_gx) >> 16, sy = std::clamp(gy + i * dgy, 0, max_gy) >> 16;
        return occ->blocks[(sy / kBlock) * occ->columns + sx / kBlock] == 0;
    };
    int i = 0;
    for (; i < n; i += 16) {
        // Each half of eight is sampled only when it holds samples of the row that can land on a pixel that
        // is not clear (as bilinear_avx2 decides for its eight); the other is left clear.
        const bool need[2] = {!(occ && clear_at(i)), n - i > 8 && !(occ && clear_at(i + 8))};
        if (!need[0] && !need[1]) {
            _mm512_storeu_si512(out + i, zero);
            x = _mm512_add_epi32(x, step_x);
            y = _mm512_add_epi32(y, step_y);
            continue;
        }
        const __m512i cx = _mm512_min_epi32(_mm512_max_epi32(x, zero), hi_x);
        const __m512i cy = _mm512_min_epi32(_mm512_max_epi32(y, zero), hi_y);
        __m512i ix = _mm512_srli_epi32(cx, 16);
        __m512i fx = _mm512_and_si512(_mm512_srli_epi32(cx, 8), c255);
        const __mmask16 at_end = _mm512_cmpeq_epi32_mask(ix, last_x);
        ix = _mm512_mask_sub_epi32(ix, at_end, ix, one);
        fx = _mm512_mask_or_epi32(fx, at_end, fx, c256);
        const __m512i iy = _mm512_srli_epi32(cy, 16);
        const __m512i fy = _mm512_and_si512(_mm512_srli_epi32(cy, 8), c255);
        const __m512i wx = _mm512_or_si512(_mm512_sub_epi32(c256, fx), _mm512_slli_epi32(fx, 16));
        const __m512i wy = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
        // The row under a sample's is the next one, but in the last row (whose weight is then 0) itself.
        __m512i i0 = zero, i1 = zero;
        alignas(64) int at[16];
        if (quads) {
            _mm512_store_si512(at, _mm512_add_epi32(_mm512_mullo_epi32(iy, vwidth), ix));
        } else {
            i0 = _mm512_add_epi32(_mm512_mullo_epi32(iy, vstride), ix);
            i1 = _mm512_mask_add_epi32(i0, _mm512_cmplt_epu32_mask(iy, last_y), i0, vstride);
        }
        __m512i rows[2];
        for (int half = 0; half < 2; ++half) {
            if (!need[half]) {
                rows[half] = zero;
                continue;
            }
            // Per lane m: samples 8 half + 2m and the next, each its pair of pixels and the pair under it.
            __m512i top, bottom;
            if (quads) {
                const __m512i even = four_quads(quads, at + 8 * half), odd = four_quads(quads, at + 8 * half + 1);
                top = _mm512_unpacklo_epi64(even, odd);
                bottom = _mm512_unpackhi_epi64(even, odd);
            } else {
                const __m256i k0 = half ? _mm512_extracti64x4_epi64(i0, 1) : _mm512_castsi512_si256(i0);
                const __m256i k1 = half ? _mm512_extracti64x4_epi64(i1, 1) : _mm512_castsi512_si256(i1);
                top = _mm512_i32gather_epi64(k0, b64, 4);
                bottom = _mm512_i32gather_epi64(k1, b64, 4);
            }
            const __m512i w_even = _mm512_permutexvar_epi32(even_of[half], wx);
            const __m512i w_odd = _mm512_permutexvar_epi32(odd_of[half], wx);
            // Per lane the even sample's four channels, then the odd one's; (sum >> 8) as it was taken in 32 bits.
            const __m512i h0 = _mm512_srli_epi16(
                _mm512_packus_epi32(across_avx512(top, even_pair, w_even), across_avx512(top, odd_pair, w_odd)), 8);
            const __m512i h1 = _mm512_srli_epi16(
                _mm512_packus_epi32(across_avx512(bottom, even_pair, w_even), across_avx512(bottom, odd_pair, w_odd)), 8);
            const __m512i f = _mm512_permutexvar_epi32(fy_of[half], wy);
            const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(256), f);
            rows[half] = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(h0, inv), _mm512_mullo_epi16(h1, f)), 8);
        }
        _mm512_storeu_si512(out + i, _mm512_permutexvar_epi32(order, _mm512_packus_epi16(rows[0], rows[1])));
        x = _mm512_add_epi32(x, step_x);
        y = _mm512_add_epi32(y, step_y);
    }
    return n;
}

__attribute__((target("avx512f,avx512bw"))) inline __m512i div255_avx512(__m512i x) {
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

template <bool Mod>
__attribute__((target("avx512f,avx512bw"))) inline __m512i blend_half_avx512(__m512i s, __m512i d, __m512i mod16) {
    // Each pixel's alpha word in its four.
    const __m512i alpha_words = _mm512_broadcast_i32x4(_mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15));
    __m512i a = _mm512_shuffle_epi8(s, alpha_words);
    if constexpr (Mod) a = div255_avx512(_mm512_mullo_epi16(a, mod16));
    const __m512i sv = _mm512_or_si512(s, _mm512_set1_epi64(0x00ff000000000000LL));
    const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    return div255_avx512(_mm512_add_epi16(_mm512_mullo_epi16(sv, a), _mm512_mullo_epi16(d, inv)));
}

// The blend of blend_avx2 sixteen pixels at a time, the row's last ones under a mask: the same pixels.
template <bool Rgba, bool Mod>
__attribute__((target("avx512f,avx512bw"))) int blend_avx512(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t mod) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i alpha_bits = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i mod16 = _mm512_set1_epi16(static_cast<short>(mod));
    const __m512i order = _mm512_broadcast_i32x4(_mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15));
    for (int i = 0; i < n; i += 16) {
        const __mmask16 keep = n - i >= 16 ? __mmask16(0xffff) : static_cast<__mmask16>((1u << (n - i)) - 1);
        __m512i s = _mm512_maskz_loadu_epi32(keep, src + i);
        if (_mm512_test_epi32_mask(s, alpha_bits) == 0) continue;  // clear
        if constexpr (Rgba) s = _mm512_shuffle_epi8(s, order);
        if (!Mod && _mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alpha_bits), alpha_bits) == keep) {
            _mm512_mask_storeu_epi32(dst + i, keep, s);
            continue;
        }
        const __m512i d = _mm512_maskz_loadu_epi32(keep, dst + i);
        const __m512i lo = blend_half_avx512<Mod>(_mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(d, zero), mod16);
        const __m512i hi = blend_half_avx512<Mod>(_mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(d, zero), mod16);
        _mm512_mask_storeu_epi32(dst + i, keep, _mm512_packus_epi16(lo, hi));
    }
    return n;
}

// Every row of a turned copy sampled sixteen at a time and blended (or set) in one function of the
// machine's widest vectors, so its constants are made once per copy rather than once per row.
template <bool Blend, bool Rgba, bool Mod>
__attribute__((target("avx512f,avx512bw"))) void turned_avx512(const Target& to, const PixelRect& d, const Turn& t, const Source& from,
                                                              const PixelRect& src, std::uint8_t alpha, const Occupancy* occ,
                                                              const std::uint32_t* quads) {
    std::uint32_t chunk[kChunk];
    const std::uint32_t* base = row_of(from, src.y) + src.x;
    TurnedChunks chunks(to, d, t);
    for (TurnedChunk c; chunks.next(c);) {
        bilinear_avx512(chunk, c.n, base, from.stride, static_cast<int>(c.fx - 32768), static_cast<int>(c.fy - 32768),
                        static_cast<int>(t.dfx), static_cast<int>(t.dfy), (src.w - 1) << 16, (src.h - 1) << 16, occ, quads,
                        from.width);
        if constexpr (Blend) blend_avx512<Rgba, Mod>(c.out, chunk, c.n, alpha);
        else set_row(c.out, chunk, c.n, from.rgba);
    }
}
#pragma GCC diagnostic pop
#endif

template <bool Rgba, bool Mod>
void blend_row_as(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t mod) {
    int i = 0;
#if defined(MENDERY_AVX2)
    if (has_avx512()) i = blend_avx512<Rgba, Mod>(dst, src, n, mod);
    else if (has_avx2()) i = blend_avx2<Rgba, Mod>(dst, src, n, mod);
#endif
#if defined(__SSE2__)
    i += blend_sse2<Rgba, Mod>(dst + i, src + i, n - i, mod);
#endif
    for (; i < n; ++i) blend_one(dst[i], Rgba ? swizzle(src[i]) : src[i], mod);
}

// n source pixels over n target pixels.
void blend_row(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t mod, bool rgba) {
    // Chooses one of four compiled versions once per run of pixels. A mod of 255 means no extra
    // alpha and allows the quick path for opaque pixels.
    if (rgba) mod == 255 ? blend_row_as<true, false>(dst, src, n, mod) : blend_row_as<true, true>(dst, src, n, mod);
    else mod == 255 ? blend_row_as<false, false>(dst, src, n, mod) : blend_row_as<false, true>(dst, src, n, mod);
}

// n pixels set to one colour, sixteen at a store where the machine allows.
void set_colour(std::uint32_t* dst, int n, std::uint32_t argb) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(argb));
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), v);
    }
#endif
    for (; i < n; ++i) dst[i] = argb;
}

// What is left lies inside the buffer, so callers can form row pointers from it without further
// tests. It can be empty, which they check before drawing.
PixelRect clipped(const Target& to, const PixelRect& clip, const PixelRect& r) {
    return intersection(intersection(r, clip), {0, 0, to.width, to.height});
}

// The four pixels around a point blended by its fractions (fx, fy in 1/256ths), two channels per multiply.
inline std::uint32_t bilinear(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11, std::uint32_t fx,
                              std::uint32_t fy) {
    // The mask keeps two bytes with an empty byte above each. Their weighted sums reach at most
    // 65280, so the lower channel cannot carry into the upper one. At a fraction of 0 the result
    // is exactly the first pixel, as a * 256 / 256 = a.
    constexpr std::uint32_t kEven = 0x00ff00ffu;
    auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
        const std::uint32_t even = (((a & kEven) * (256 - f) + (b & kEven) * f) >> 8) & kEven;
        const std::uint32_t odd = ((((a >> 8) & kEven) * (256 - f) + ((b >> 8) & kEven) * f) >> 8) & kEven;
        return even | (odd << 8);
    };
    return lerp(lerp(p00, p10, fx), lerp(p01, p11, fx), fy);
}

}  // namespace

void quads_of(const std::uint32_t* px, int w, int h, int stride, std::vector<std::uint32_t>& out) {
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* r0 = px + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint32_t* r1 = px + static_cast<std::ptrdiff_t>(std::min(y + 1, h - 1)) * stride;
        std::uint32_t* q = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        for (int x = 0; x < w; ++x, q += 4) {
            const int x1 = std::min(x + 1, w - 1);
            q[0] = r0[x];
            q[1] = r0[x1];
            q[2] = r1[x];
            q[3] = r1[x1];
        }
    }
}

bool quads_help() {
#if defined(MENDERY_AVX2)
    return has_avx512();
#else
    return false;
#endif
}

Occupancy occupancy_of(const std::uint32_t* px, int w, int h, int stride, std::vector<std::uint8_t>& out) {
    const int cols = (w + kBlock - 1) / kBlock, rows = (h + kBlock - 1) / kBlock;
    std::vector<std::uint8_t> any(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* line = px + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint8_t* row = any.data() + static_cast<std::size_t>(y / kBlock) * cols;
        for (int bx = 0; bx < cols; ++bx) {
            const int x1 = std::min(w, (bx + 1) * kBlock);
            std::uint32_t a = 0;
            for (int x = bx * kBlock; x < x1; ++x) a |= line[x];
            row[bx] |= static_cast<std::uint8_t>((a >> 24) != 0);
        }
    }
    // Spread to the blocks around, so a sample and its neighbours within a block's width are covered.
    out.assign(any.size(), 0);
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < cols; ++bx) {
            std::uint8_t v = 0;
            for (int dy = std::max(0, by - 1); dy <= std::min(rows - 1, by + 1); ++dy)
                for (int dx = std::max(0, bx - 1); dx <= std::min(cols - 1, bx + 1); ++dx) v |= any[static_cast<std::size_t>(dy) * cols + dx];
            out[static_cast<std::size_t>(by) * cols + bx] = v;
        }
    return {out.data(), cols, rows};
}

// Multiplies each channel in place by its factor over 255: a red of 200 with r = 128 becomes 25600
// / 255 = 100, and 255 leaves a channel as it is. The pixels must already be ARGB, as picture
// bytes in R, G, B order would get the red and blue factors exchanged.
void tint(std::uint32_t* px, int n, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Arguments run from the highest lane down, so the lanes in memory order are B, G, R, A, like
    // the bytes of an ARGB word.
    const __m128i k = _mm_set_epi16(a, r, g, b, a, r, g, b);
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), k));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t p = px[i];
        px[i] = (div255((p >> 24) * a) << 24) | (div255(((p >> 16) & 255) * r) << 16) | (div255(((p >> 8) & 255) * g) << 8) |
                div255((p & 255) * b);
    }
}

// Only red and blue change places. A block is loaded before it is stored, so dst may be the same
// array as src.
void to_argb(std::uint32_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
#if defined(MENDERY_AVX2)
    if (has_avx2()) i = to_argb_avx2(dst, src, n);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), swizzle(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
#endif
    for (; i < n; ++i) dst[i] = swizzle(src[i]);
}

void fill(const Target& to, const PixelRect& clip, const PixelRect& r, std::uint32_t argb, bool blend) {
    const PixelRect a = clipped(to, clip, r);
    if (a.empty()) return;
    const std::uint32_t alpha = argb >> 24;
    // With blending a clear colour changes nothing. Without it the same colour is written as it
    // stands, which is how an area is erased.
    if (blend && alpha == 0) return;
    if (!blend || alpha == 255) {
        for (int y = a.y; y < a.bottom(); ++y) set_colour(to.pixels + static_cast<std::ptrdiff_t>(y) * to.stride + a.x, a.w, argb);
        return;
    }
    // A translucent fill is blended as if it were a picture of one colour, with the alpha inside
    // argb and therefore a mod of 255. One block serves all rows: a width of 600 goes as 256, 256
    // and 88.
    std::uint32_t colour[kChunk];
    std::fill_n(colour, kChunk, argb);
    for (int y = a.y; y < a.bottom(); ++y) {
        std::uint32_t* line = to.pixels + static_cast<std::ptrdiff_t>(y) * to.stride;
        for (int x = a.x; x < a.right(); x += kChunk) blend_row(line + x, colour, std::min(kChunk, a.right() - x), 255, false);
    }
}

void copy(const Target& to, const PixelRect& clip, const Source& from, const PixelRect& src_in, int x, int y, Flip flip,
          std::uint8_t alpha, bool blend) {
    // Trimming keeps reads inside the picture. For columns -2 to 7 of a picture, 0 to 7 remain:
    // unflipped, x moves right by 2 to leave a gap where the missing columns were; flipped, that
    // gap falls on the right and x stays.
    const PixelRect src = intersection(src_in, {0, 0, from.width, from.height});
    if (src.empty() || (blend && alpha == 0)) return;
    // The source rectangle clipped away (a part off its picture) moves the copy with it.
    x += flip.x ? src_in.right() - src.right() : src.x - src_in.x;
    y += flip.y ? src_in.bottom() - src.bottom() : src.y - src_in.y;
    const PixelRect d = clipped(to, clip, {x, y, src.w, src.h});
    if (d.empty()) return;
    std::uint32_t chunk[kChunk];
    for (int ty = d.y; ty < d.bottom(); ++ty) {
        // Rows are counted from the copy's own top y, not from the clipped top, so a clip hides
        // rows without shifting the picture.
        const int sy = flip.y ? src.bottom() - 1 - (ty - y) : src.y + (ty - y);
        const std::uint32_t* line = row_of(from, sy);
        std::uint32_t* out = to.pixels + static_cast<std::ptrdiff_t>(ty) * to.stride;
        if (!flip.x) {
            // d.x - x columns were clipped off the left, and the reading starts that many columns
            // further in.
            const std::uint32_t* in = line + src.x + (d.x - x);
            if (blend) blend_row(out + d.x, in, d.w, alpha, from.rgba);
            else set_row(out + d.x, in, d.w, from.rgba);
            continue;
        }
        for (int tx = d.x; tx < d.right(); tx += kChunk) {
            const int n = std::min(kChunk, d.right() - tx);
            // Target column c reads source column src.right() - 1 - (c - x).
            const std::uint32_t* in = line + src.right() - 1 - (tx - x);
            // Reads backwards from `in` so that the row functions get pixels in target order. For
            // source columns 0 to 7 drawn at x = 10, target 10 reads column 7 and target 17 reads
            // column 0.
            for (int i = 0; i < n; ++i) chunk[i] = in[-i];
            if (blend) blend_row(out + tx, chunk, n, alpha, from.rgba);
            else set_row(out + tx, chunk, n, from.rgba);
        }
    }
}

void stretch(const Target& to, const PixelRect& clip, const Source& from, const PixelRect& src, const PixelRect& dst, Flip flip,
             std::uint8_t alpha, bool blend) {
    // A source rectangle that reaches outside its picture is refused outright here, whereas copy
    // trims it.
    if (src.empty() || dst.empty() || (blend && alpha == 0) || src.x < 0 || src.y < 0 || src.right() > from.width ||
        src.bottom() > from.height)
        return;
    const PixelRect d = clipped(to, clip, dst);
    if (d.empty()) return;
    // Source pixels per target pixel in 16.16 fixed point. Sampling starts half a step in, at the
    // middle of a target pixel: 8 columns shrunk to 2 give a step of 4.0 and read columns 2 and 6,
    // while 4 grown to 8 read 0, 0, 1, 1, 2, 2, 3, 3.
    const auto step_x = static_cast<std::uint32_t>((static_cast<std::uint64_t>(src.w) << 16) / static_cast<std::uint64_t>(dst.w));
    const auto step_y = static_cast<std::uint32_t>((static_cast<std::uint64_t>(src.h) << 16) / static_cast<std::uint64_t>(dst.h));
    auto at = [](std::uint32_t step, int i) {
        return static_cast<int>((step / 2 + static_cast<std::uint64_t>(step) * static_cast<std::uint64_t>(i)) >> 16);
    };
    // The source column of each target column, a block at a time, shared by every row.
    std::uint32_t chunk[kChunk];
    int cols[kChunk];
    for (int tx = d.x; tx < d.right(); tx += kChunk) {
        const int n = std::min(kChunk, d.right() - tx);
        // Measured from dst.x rather than the clipped edge, so that redrawing a part picks the
        // same source columns as drawing the whole.
        std::uint64_t pos = step_x / 2 + static_cast<std::uint64_t>(step_x) * static_cast<std::uint64_t>(tx - dst.x);
        for (int i = 0; i < n; ++i, pos += step_x) {
            const int col = std::min(src.w - 1, static_cast<int>(pos >> 16));
            // Flipping mirrors the column within the source rectangle; the step and the rounding
            // are the same either way.
            cols[i] = src.x + (flip.x ? src.w - 1 - col : col);
        }
        auto line_of = [&](int ty) {
            const int row = std::min(src.h - 1, at(step_y, ty - dst.y));
            return row_of(from, src.y + (flip.y ? src.h - 1 - row : row));
        };
        for (int ty = d.y; ty < d.bottom(); ++ty) {
            const std::uint32_t* line = line_of(ty);
            // A shrunk picture reads a few pixels of each cache line far apart: the next row's lines are
            // asked for while this one is drawn.
            if (ty + 1 < d.bottom()) {
                const std::uint32_t* next = line_of(ty + 1);
                // Only a hint to the cache with no effect on the picture. Every fourth column is
                // enough to touch most of the lines.
                for (int i = 0; i < n; i += 4) __builtin_prefetch(next + cols[i]);
            }
            for (int i = 0; i < n; ++i) chunk[i] = line[cols[i]];
            std::uint32_t* out = to.pixels + static_cast<std::ptrdiff_t>(ty) * to.stride + tx;
            if (blend) blend_row(out, chunk, n, alpha, from.rgba);
            else set_row(out, chunk, n, from.rgba);
        }
    }
}

void rotated(const Target& to, const PixelRect& clip, const Source& from, const PixelRect& src_in, float cx, float cy, float w,
             float h, double degrees, Flip flip, std::uint8_t alpha, bool linear, bool blend, const Occupancy* occupancy,
             const std::uint32_t* quads) {
    const PixelRect src = intersection(src_in, {0, 0, from.width, from.height});
    if (src.empty() || alpha == 0 || !(w > 0) || !(h > 0)) return;
    // Far past any screen (or not a number) is left out rather than overflowing the pixel arithmetic.
    constexpr float kFar = 1e7f;
    if (!(std::abs(cx) < kFar && std::abs(cy) < kFar && w < kFar && h < kFar && std::abs(degrees) < 1e9)) return;
    const Turn t(src, cx, cy, w, h, degrees, flip);
    const PixelRect d = clipped(to, clip, t.box);
    if (d.empty()) return;
    const std::int64_t max_x = static_cast<std::int64_t>(src.w) << 16, max_y = static_cast<std::int64_t>(src.h) << 16;
    // A multiple of eight, so the last samples of a row are done eight at a time too.
    static_assert(kChunk % 16 == 0);
#if defined(MENDERY_AVX2)
    // Eight samples at a time need positions that fit 16.16 in 32 bits.
    const bool vector_linear = has_avx2() && src.w >= 2 && src.w < 16384 && src.h < 16384 &&
                               std::abs(t.su) < 8.0 * Turn::kOne * 1024 && std::abs(t.sv) < 8.0 * Turn::kOne * 1024;
    // Clear blocks are skipped when blending a picture whose occupancy is known over the whole rectangle
    // read, and eight steps and a neighbour stay within a block.
    const Occupancy* occ = blend && occupancy && occupancy->blocks && src.x == 0 && src.y == 0 && src.w == from.width &&
                                   src.h == from.height && 7 * std::abs(t.su) + Turn::kOne <= kBlock * Turn::kOne &&
                                   7 * std::abs(t.sv) + Turn::kOne <= kBlock * Turn::kOne
                               ? occupancy
                               : nullptr;
    if (linear && vector_linear && has_avx512()) {
        // The quads hold the whole picture, in its own byte order.
        const std::uint32_t* q = quads && src.x == 0 && src.y == 0 && src.w == from.width && src.h == from.height ? quads : nullptr;
        if (!blend) turned_avx512<false, false, false>(to, d, t, from, src, alpha, occ, q);
        else if (from.rgba) alpha == 255 ? turned_avx512<true, true, false>(to, d, t, from, src, alpha, occ, q)
                                         : turned_avx512<true, true, true>(to, d, t, from, src, alpha, occ, q);
        else alpha == 255 ? turned_avx512<true, false, false>(to, d, t, from, src, alpha, occ, q)
                          : turned_avx512<true, false, true>(to, d, t, from, src, alpha, occ, q);
        return;
    }
#endif
    std::uint32_t chunk[kChunk];
    TurnedChunks chunks(to, d, t);
    for (TurnedChunk c; chunks.next(c);) {
        const int n = c.n;
        std::int64_t fx = c.fx, fy = c.fy;
        int k = 0;
#if defined(MENDERY_AVX2)
        if (linear && vector_linear) {
            k = bilinear_avx2(chunk, n, row_of(from, src.y) + src.x, from.stride, static_cast<int>(fx - 32768),
                              static_cast<int>(fy - 32768), static_cast<int>(t.dfx), static_cast<int>(t.dfy), (src.w - 1) << 16,
                              (src.h - 1) << 16, true, occ);
            fx += t.dfx * k;
            fy += t.dfy * k;
        }
#endif
        for (; k < n; ++k, fx += t.dfx, fy += t.dfy) {
            if (!linear) {
                const int x = static_cast<int>(std::clamp<std::int64_t>(fx, 0, max_x - 1) >> 16);
                const int y = static_cast<int>(std::clamp<std::int64_t>(fy, 0, max_y - 1) >> 16);
                chunk[k] = row_of(from, src.y + y)[src.x + x];
                continue;
            }
            // Bilinear from pixel centres: half a pixel back, weights in 1/256ths.
            const std::int64_t gx = std::clamp<std::int64_t>(fx - 32768, 0, max_x - 65536);
            const std::int64_t gy = std::clamp<std::int64_t>(fy - 32768, 0, max_y - 65536);
            const int x = static_cast<int>(gx >> 16), y = static_cast<int>(gy >> 16);
            const int x1 = std::min(x + 1, src.w - 1), y1 = std::min(y + 1, src.h - 1);
            const std::uint32_t* r0 = row_of(from, src.y + y) + src.x;
            const std::uint32_t* r1 = row_of(from, src.y + y1) + src.x;
            chunk[k] = bilinear(r0[x], r0[x1], r1[x], r1[x1], static_cast<std::uint32_t>((gx >> 8) & 255),
                                static_cast<std::uint32_t>((gy >> 8) & 255));
        }
        if (blend) blend_row(c.out, chunk, n, alpha, from.rgba);
        else set_row(c.out, chunk, n, from.rgba);
    }
}

void Op::draw(const Target& to, const PixelRect& clip) const {
    switch (kind) {
    case Kind::Fill: fill(to, clip, rect, argb, blend); break;
    case Kind::Copy: copy(to, clip, from, rect, x, y, flip, alpha, blend); break;
    case Kind::Stretch: stretch(to, clip, from, rect, {x, y, width, height}, flip, alpha, blend); break;
    case Kind::Rotated: rotated(to, clip, from, rect, cx, cy, w, h, degrees, flip, alpha, linear, blend, &occupancy, quads); break;
    }
}

// The area draw may touch before any clipping, so it can reach outside the target.
PixelRect Op::extent() const {
    switch (kind) {
    case Kind::Fill: return rect;
    case Kind::Copy: return {x, y, rect.w, rect.h};
    case Kind::Stretch: return {x, y, width, height};
    case Kind::Rotated: {
        // Half the diagonal reaches the corners at any angle, so the box is a square that ignores
        // `degrees` and may be larger than needed. For 30 x 40 the radius is 25 + 2 = 27 and the
        // side 55.
        const float r = 0.5f * std::sqrt(w * w + h * h) + 2;
        return {static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)), static_cast<int>(std::ceil(2 * r)) + 1,
                static_cast<int>(std::ceil(2 * r)) + 1};
    }
    }
    return {};
}

}  // namespace platform::soft
