#pragma once
// Drawing straight into a 32-bit ARGB picture in main memory: fills, 1:1 copies (flipped, faded, blended or
// not) and rotated copies, clipped to a rectangle. SDL's software renderer does the same through generic
// blitters that cost several times as much per pixel; these run four pixels at a time and skip the clear
// and the opaque runs of a sprite without blending them.
//
// Blending is straight alpha, as SDL_BLENDMODE_BLEND: colour = src * a + dst * (1 - a), alpha = a + dst
// alpha * (1 - a), each rounded to the nearest of 255 steps.
#include <cstdint>
#include <vector>

#include "engine/render/dirty_region.h"

namespace platform::soft {

// The picture drawn into: ARGB8888 words, `stride` words from one row to the next.
struct Target {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

// Which blocks of a picture hold a pixel that is not clear: one byte per kBlock x kBlock block, non-zero
// when the block or one next to it has one. Blended copies skip the samples that can only land on clear
// ones (the clear corners of a turned icon), which change nothing.
constexpr int kBlock = 8;
struct Occupancy {
    const std::uint8_t* blocks = nullptr;  // rows of `columns` bytes
    int columns = 0, rows = 0;
};

// A picture read from. ARGB8888 words, or the engine's R, G, B, A bytes when `rgba` is set.
struct Source {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    bool rgba = false;
};

// Each pixel of a w x h ARGB picture with its right-hand neighbour and the two under them (the last column
// and row repeat themselves), four words a pixel, rows of w: a turned copy reads a sample's four pixels with
// one load where gathering them costs several times as much. Into `out` (resized). Worth making only where
// turned copies use them (`quads_help()`: machines with sixteen-wide vectors).
void quads_of(const std::uint32_t* px, int w, int h, int stride, std::vector<std::uint32_t>& out);
bool quads_help();

// The occupancy of a w x h ARGB picture, into `out` (resized); its columns and rows.
Occupancy occupancy_of(const std::uint32_t* px, int w, int h, int stride, std::vector<std::uint8_t>& out);

struct Flip {
    bool x = false, y = false;
};

// `r` painted in `argb`; blended when `blend`, else set as it is.
void fill(const Target& to, const engine::PixelRect& clip, const engine::PixelRect& r, std::uint32_t argb, bool blend);

// `src` (rows top-down) copied 1:1 with its top-left corner at (x, y). `alpha` scales the source's own;
// without `blend` the pixels are set as they are (an opaque picture).
void copy(const Target& to, const engine::PixelRect& clip, const Source& from, const engine::PixelRect& src, int x, int y,
          Flip flip, std::uint8_t alpha, bool blend);

// `src` stretched over `dst` with nearest sampling (source column of target column i: (step / 2 + step * i) >>
// 16 with step = (src.w << 16) / dst.w, and the same for rows), flipped first.
void stretch(const Target& to, const engine::PixelRect& clip, const Source& from, const engine::PixelRect& src,
             const engine::PixelRect& dst, Flip flip, std::uint8_t alpha, bool blend);

// `src` stretched over a w x h rectangle centred on (cx, cy) and turned `degrees` clockwise about that centre,
// flipped first; each screen pixel takes the nearest source pixel, or blends the four around it (`linear`).
// Without `blend` the samples are set as they are (making a scaled copy). `occupancy`: that of `from`.
// `quads`: quads_of(`from`), when made.
void rotated(const Target& to, const engine::PixelRect& clip, const Source& from, const engine::PixelRect& src, float cx,
             float cy, float w, float h, double degrees, Flip flip, std::uint8_t alpha, bool linear, bool blend = true,
             const Occupancy* occupancy = nullptr, const std::uint32_t* quads = nullptr);

// n ARGB pixels, each channel times its own of (r, g, b, a) / 255.
void tint(std::uint32_t* px, int n, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// n pixels of the engine's R, G, B, A bytes as ARGB words.
void to_argb(std::uint32_t* dst, const std::uint32_t* src, int n);

// One of the above, kept to be drawn later, band by band (each band clipped to its own rows).
struct Op {
    enum class Kind { Fill, Copy, Stretch, Rotated };
    Kind kind = Kind::Fill;
    engine::PixelRect rect;  // Fill: what is painted; Copy, Rotated: the source rectangle
    std::uint32_t argb = 0;  // Fill
    Source from;
    int x = 0, y = 0;        // Copy, Stretch: the top-left corner
    int width = 0, height = 0;  // Stretch: the size drawn
    float cx = 0, cy = 0, w = 0, h = 0;  // Rotated
    double degrees = 0;
    Flip flip;
    std::uint8_t alpha = 255;
    bool blend = true;
    bool linear = false;
    Occupancy occupancy;  // Rotated: of `from`, when known
    const std::uint32_t* quads = nullptr;  // Rotated: quads_of(`from`), when made

    void draw(const Target& to, const engine::PixelRect& clip) const;
    // The screen area it may touch (before clipping).
    engine::PixelRect extent() const;
};

}  // namespace platform::soft
