#include "platform/sdl/list_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "platform/sdl/display.h"
#include "platform/sdl/paths.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/soft_texture.h"

namespace platform {

namespace {

using engine::DirtyRegion;
using engine::PixelRect;

// The record of every item that shows nothing.
constexpr std::uint64_t kShowsNothing = 0x5eed0000dead0001ull;
// Extra pixels around an item's corners: filtering and rounding may colour a pixel past them.
constexpr int kMargin = 2;
// Items unchanged this many frames may go into the composed base, and at least this many of them.
constexpr int kSteadyFrames = 30;
constexpr std::size_t kMinBaseItems = 3;
// Past this share of the screen, one pass over everything beats clipped passes.
constexpr double kWholeShare = 0.6;
constexpr long kQuadPixels = 320L * 320L;
// Scaled copies not drawn this frame are let go past this many bytes, oldest first.
constexpr std::size_t kScaledBudget = std::size_t{32} << 20;
// Uploads whose engine copy is gone stay this many frames after their last draw: reading them back is a
// file read.
constexpr std::uint64_t kOnlyCopyFrames = 120;
// Unless a frame brings in this many bytes of pictures not in memory: then the ones it does not show go.
constexpr long long kManyNewBytes = 4LL << 20;
// The engine's byte order R, G, B, A.
constexpr Uint32 kEngineFormat = SDL_PIXELFORMAT_RGBA32;

Uint8 to_byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color to_sdl(engine::Color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }
bool is_white(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }
soft::Flip to_flip(int sdl_flip) { return {(sdl_flip & SDL_FLIP_HORIZONTAL) != 0, (sdl_flip & SDL_FLIP_VERTICAL) != 0}; }
std::uint32_t argb(SDL_Color c) {
    return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// Far-away coordinates (a scale of 1e9) stay far away instead of overflowing an int.
int to_pixel(double v) {
    constexpr double kFar = 1 << 28;
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// to_pixel(std::floor(v)), std::ceil and std::round (halves away from zero) without the library calls
// they are on machines without SSE4.1: every item's corners go through them every frame.
double near_pixels(float v) {
    constexpr double kFar = 1 << 28;
    const double d = v;
    return d == d ? std::clamp(d, -kFar, kFar) : 0.0;
}
int floor_px(float v) {
    const double d = near_pixels(v);
    const int i = static_cast<int>(d);
    return i - (d < i);
}
int ceil_px(float v) {
    const double d = near_pixels(v);
    const int i = static_cast<int>(d);
    return i + (d > i);
}
int round_px(float v) {
    const double d = near_pixels(v);
    return static_cast<int>(d < 0 ? d - 0.5 : d + 0.5);
}

PixelRect bounds_of(const engine::Vec2* p, std::size_t n) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (std::size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
    }
    const int l = floor_px(x0) - kMargin, t = floor_px(y0) - kMargin;
    return {l, t, ceil_px(x1) + kMargin - l, ceil_px(y1) + kMargin - t};
}

SDL_Rect to_sdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// Twice the area a polygon's corners enclose (shoelace); zero for a quad scaled flat.
float doubled_area(const engine::Vec2* p, std::size_t n) {
    float a = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vec2& u = p[i];
        const engine::Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a);
}

bool finite_points(const engine::Vec2* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
    return true;
}

// Rows [y0, y0 + h) x [x0, x0 + w) of an engine texture, top row first, as ARGB8888 (what the offscreen
// target holds, so software blits convert nothing).
void convert_rows(const engine::Texture& t, int x0, int y0, int w, int h, void* dst, int pitch) {
    const std::size_t row = static_cast<std::size_t>(t.width()) * 4;
    const std::uint8_t* src = t.pixels().data();
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < h; ++y) {
        // Engine rows run bottom-up; image row y0 + y from the top is engine row height - 1 - (y0 + y).
        const std::size_t from = row * static_cast<std::size_t>(t.height() - 1 - (y0 + y)) + static_cast<std::size_t>(x0) * 4;
        soft::to_argb(reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * pitch),
                      reinterpret_cast<const std::uint32_t*>(src + from), w);
    }
}

// The same rows in the engine's byte order: a copy per row.
void copy_rows(const engine::Texture& t, int x0, int y0, int w, int h, void* dst, int pitch) {
    const std::size_t row = static_cast<std::size_t>(t.width()) * 4;
    const std::uint8_t* src = t.pixels().data();
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < h; ++y) {
        const std::size_t from = row * static_cast<std::size_t>(t.height() - 1 - (y0 + y)) + static_cast<std::size_t>(x0) * 4;
        std::memcpy(out + static_cast<std::size_t>(y) * pitch, src + from, static_cast<std::size_t>(w) * 4);
    }
}

bool all_opaque(const engine::Texture& t) {
    const auto& px = t.pixels();
    // Eight bytes at a time ANDed together, a block at a time: a full-screen picture is scanned in a
    // fraction of a millisecond, and one with a clear pixel early stops early.
    constexpr std::uint64_t kAlpha = 0xff000000ff000000ull;
    constexpr std::size_t kBlock = 4096;
    std::size_t i = 0;
    for (; i + kBlock <= px.size(); i += kBlock) {
        std::uint64_t all = ~std::uint64_t{0};
        for (std::size_t k = 0; k < kBlock; k += 8) {
            std::uint64_t v;
            std::memcpy(&v, px.data() + i + k, 8);
            all &= v;
        }
        if ((all & kAlpha) != kAlpha) return false;
    }
    for (i += 3; i < px.size(); i += 4)
        if (px[i] != 255) return false;
    return true;
}

// Whether every pixel is the same; its colour as ARGB in `argb`.
bool all_one_colour(const engine::Texture& t, std::uint32_t& argb) {
    const auto& px = t.pixels();
    if (px.size() < 4) return false;
    std::uint32_t first;
    std::memcpy(&first, px.data(), 4);
    for (std::size_t i = 4; i + 4 <= px.size(); i += 4)
        if (std::memcmp(px.data() + i, &first, 4) != 0) return false;
    soft::to_argb(&argb, &first, 1);
    return true;
}

// The same two scans over n ARGB words.
bool words_opaque(const std::uint32_t* px, std::size_t n) {
    constexpr std::size_t kBlock = 1024;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        std::uint32_t all = ~0u;
        for (std::size_t k = 0; k < kBlock; ++k) all &= px[i + k];
        if ((all >> 24) != 255) return false;
    }
    for (; i < n; ++i)
        if ((px[i] >> 24) != 255) return false;
    return true;
}

bool words_one_colour(const std::uint32_t* px, std::size_t n, std::uint32_t& argb) {
    if (n == 0) return false;
    for (std::size_t i = 1; i < n; ++i)
        if (px[i] != px[0]) return false;
    argb = px[0];
    return true;
}

// Bytes of ARGB words.
const std::uint32_t* words(const std::vector<std::uint8_t>& v) { return reinterpret_cast<const std::uint32_t*>(v.data()); }
std::uint32_t* words(std::vector<std::uint8_t>& v) { return reinterpret_cast<std::uint32_t*>(v.data()); }

// A w x h picture in the engine's rows (bottom-up, R G B A bytes) turned into image rows (top-down, ARGB)
// where it lies: rows swapped in pairs, a piece at a time.
void engine_to_image(std::uint32_t* px, int w, int h) {
    constexpr int kPiece = 256;
    std::uint32_t piece[kPiece];
    for (int y = 0; y < h / 2; ++y) {
        std::uint32_t* a = px + static_cast<std::size_t>(y) * w;
        std::uint32_t* b = px + static_cast<std::size_t>(h - 1 - y) * w;
        for (int x = 0; x < w; x += kPiece) {
            const int n = std::min(kPiece, w - x);
            soft::to_argb(piece, a + x, n);
            soft::to_argb(a + x, b + x, n);
            std::memcpy(b + x, piece, static_cast<std::size_t>(n) * 4);
        }
    }
    if (h % 2 != 0) {
        std::uint32_t* m = px + static_cast<std::size_t>(h / 2) * w;
        soft::to_argb(m, m, w);
    }
}

// A texture rectangle in engine rows (bottom-up) as image rows (top-down).
PixelRect image_rows(const PixelRect& r, int height) { return {r.x, height - r.bottom(), r.w, r.h}; }

// Nearest sampling as SDL's software stretch does it (16.16 steps from half a step in), so that a part
// resampled here matches a whole stretch: the source column of destination column x.
struct NearestStep {
    Uint32 step;
    NearestStep(int src, int dst) : step(static_cast<Uint32>((static_cast<Uint64>(src) << 16) / static_cast<Uint64>(dst))) {}
    int at(int x) const { return static_cast<int>((step / 2 + static_cast<Uint64>(step) * static_cast<Uint64>(x)) >> 16); }
    // The destination columns whose source column lies in [s0, s1).
    std::pair<int, int> covering(int s0, int s1, int dst) const {
        const double k = static_cast<double>(step) / 65536.0;
        int d0 = std::max(0, static_cast<int>(std::floor(s0 / k)) - 2);
        int d1 = std::min(dst, static_cast<int>(std::ceil(s1 / k)) + 2);
        while (d0 < d1 && at(d0) < s0) ++d0;
        while (d1 > d0 && at(d1 - 1) >= s1) --d1;
        return {d0, d1};
    }
};

// Writes the nearest-sampled, tinted picture of `src` (image rows) of t into the destination rectangle
// `part` of a w x h copy, in the engine's byte order.
void resample_nearest(const engine::Texture& t, const SDL_Rect& src, int w, int h, SDL_Color tint, const PixelRect& part,
                      void* dst, int pitch) {
    const NearestStep sx(src.w, w), sy(src.h, h);
    const std::size_t row = static_cast<std::size_t>(t.width()) * 4;
    const std::uint8_t* px = t.pixels().data();
    const bool white = is_white(tint);
    for (int y = part.y; y < part.bottom(); ++y) {
        const int image_row = src.y + sy.at(y);
        const std::uint8_t* line = px + row * static_cast<std::size_t>(t.height() - 1 - image_row);
        auto* out = static_cast<std::uint8_t*>(dst) + static_cast<std::size_t>(y - part.y) * pitch;
        for (int x = part.x; x < part.right(); ++x, out += 4) {
            const std::uint8_t* p = line + static_cast<std::size_t>(src.x + sx.at(x)) * 4;
            if (white) {
                std::memcpy(out, p, 4);
            } else {
                out[0] = static_cast<std::uint8_t>(p[0] * tint.r / 255);
                out[1] = static_cast<std::uint8_t>(p[1] * tint.g / 255);
                out[2] = static_cast<std::uint8_t>(p[2] * tint.b / 255);
                out[3] = static_cast<std::uint8_t>(p[3] * tint.a / 255);
            }
        }
    }
}

// The texel rectangle a quad's straight texture coordinates select; false when it holds no texel.
bool source_rect(const engine::Vec2* t, int width, int height, SDL_Rect& src) {
    const float du = t[1].x - t[0].x, dv = t[3].y - t[0].y;
    if (std::abs(du) < 1e-6f || std::abs(dv) < 1e-6f) return false;
    const float u0 = std::min(t[0].x, t[1].x), v0 = std::min(t[0].y, t[3].y);
    src = {to_pixel(std::round(u0 * width)), to_pixel(std::round(v0 * height)),
           std::max(1, to_pixel(std::round(std::abs(du) * width))), std::max(1, to_pixel(std::round(std::abs(dv) * height)))};
    src.w = std::min(src.w, width - src.x);
    src.h = std::min(src.h, height - src.y);
    return src.w > 0 && src.h > 0;
}

}  // namespace

ListRenderer::ListRenderer(SDL_Renderer* renderer, float text_scale, SDL_Surface* target, int band_threads)
    : renderer_(renderer), text_scale_(text_scale), text_(renderer, kFontDir) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer draws into a surface that keeps its pixels (the offscreen one, or the window's);
    // GPU back buffers are undefined after a present.
    keeps_picture_ = software_;
    direct_ = software_ && target && target->format->format == SDL_PIXELFORMAT_ARGB8888 && text_scale == 1.0f;
    if (direct_) {
        target_ = {static_cast<std::uint32_t*>(target->pixels), target->w, target->h, target->pitch / 4};
        pool_ = std::make_unique<BandPool>(band_threads < 0 ? -1 : std::max(0, band_threads - 1));
    }
}

void ListRenderer::sdl_drew() {
    if (direct_) SDL_RenderFlush(renderer_);
}

void ListRenderer::paint() {
    if (ops_.empty()) return;
    // What the pass costs, in blended pixels: a plain fill or copy moves memory several times faster than a
    // blend, and a rotated copy samples as well. Bands get at least kBandWork of it each: below, waking the
    // helpers costs more than they save.
    constexpr long long kBandWork = 128 * 1024;
    long long work = 0;
    // Each op's rows on the screen, worked out once for every band.
    extents_.resize(ops_.size());
    for (std::size_t k = 0; k < ops_.size(); ++k) {
        const soft::Op& op = ops_[k];
        const PixelRect e = intersection(op.extent(), clip_);
        extents_[k] = {e.y, e.bottom()};
        const long long area = e.area();
        work += op.kind == soft::Op::Kind::Rotated ? 2 * area : op.blend ? area : area / 8;
    }
    // Twice as many bands as threads: one that finds more to draw than the others holds the rest up less.
    const int bands = static_cast<int>(std::clamp<long long>(work / kBandWork, 1, 2 * pool_->width()));
    auto band = [&](int b) {
        const int y0 = clip_.y + static_cast<int>(static_cast<long long>(clip_.h) * b / bands);
        const int y1 = clip_.y + static_cast<int>(static_cast<long long>(clip_.h) * (b + 1) / bands);
        const PixelRect rows{clip_.x, y0, clip_.w, y1 - y0};
        for (std::size_t k = 0; k < ops_.size(); ++k)
            if (extents_[k].first < y1 && extents_[k].second > y0) ops_[k].draw(target_, rows);
    };
    pool_->run(bands, band);
    ops_.clear();
}

ListRenderer::~ListRenderer() {
    for (auto& [t, c] : textures_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : scaled_)
        if (c.texture) SDL_DestroyTexture(c.texture);
}

// ---------------------------------------------------------------- textures

void ListRenderer::upload(const engine::Texture& t, Cached& c, const DirtyRegion* part) {
    auto put = [&](const PixelRect& r) {
        const SDL_Rect rect = to_sdl(r);
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(c.texture, &rect, &pixels, &pitch) != 0) return;
        if (c.dynamic) copy_rows(t, r.x, r.y, r.w, r.h, pixels, pitch);
        else convert_rows(t, r.x, r.y, r.w, r.h, pixels, pitch);
        SDL_UnlockTexture(c.texture);
        stats_.uploaded_bytes += r.area() * 4;
    };
    if (part) {
        for (const PixelRect& r : *part) put(image_rows(r, t.height()));
    } else {
        put({0, 0, t.width(), t.height()});
    }
    ++stats_.uploads;
}

ListRenderer::Cached* ListRenderer::texture_for(const engine::Texture* t, std::uint64_t version) {
    if (!t || t->width() <= 0 || t->height() <= 0) return nullptr;
    if (t->resident() && t->pixels().size() < static_cast<std::size_t>(t->width()) * t->height() * 4) return nullptr;
    Cached& c = textures_[t];
    // A texture freed and another made at the same address must not inherit the old picture.
    const bool same_texture = (c.texture || !c.own.empty()) && c.width == t->width() && c.height == t->height() && c.id == t->id();
    c.last_frame = frame_;
    if (same_texture && c.version == version) return &c;
    c.occupancy = {};
    c.quads = {};

    DirtyRegion part;
    const bool partial = same_texture && c.dynamic && t->changed_since(c.version, part);
    // Changed after its first upload (or already more than once): from now on kept in the engine's order.
    const bool dynamic = (same_texture && c.version != version) || t->upload_count() > 1;
    const bool own = direct_ && !dynamic;
    if (!same_texture || (dynamic && !c.dynamic)) {
        if (c.texture) SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
        c.own.clear();
        c.own.shrink_to_fit();
        if (!own) {
            c.texture = SDL_CreateTexture(renderer_, dynamic ? kEngineFormat : Uint32{SDL_PIXELFORMAT_ARGB8888},
                                          SDL_TEXTUREACCESS_STREAMING, t->width(), t->height());
            if (!c.texture) {
                engine::Log::error("Cannot create a " + std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                                   " texture: " + sdl_error());
                textures_.erase(t);
                return nullptr;
            }
        }
        c.width = t->width();
        c.height = t->height();
        c.id = t->id();
        c.dynamic = dynamic;
    }
    c.linear = t->filter() != engine::FilterMode::Point;
    if (c.texture) SDL_SetTextureScaleMode(c.texture, c.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    c.engine = t;
    c.in_place = direct_ && c.dynamic && t->shown_as_written();
    c.behind = c.in_place;
    if (own) {
        fill_own(*t, c);
    } else {
        if (!c.in_place) upload(*t, c, partial ? &part : nullptr);
        // A texture that keeps changing is blended: scanning it for opacity would cost more than its upload.
        c.opaque = !c.dynamic && all_opaque(*t);
        c.uniform = !c.dynamic && all_one_colour(*t, c.colour);
    }
    c.version = version;
    // Held here now; the engine's copy can be read again when it is needed.
    c.only_copy = !c.dynamic && t->has_source();
    if (c.only_copy) t->release_pixels();
    return &c;
}

void ListRenderer::fill_own(const engine::Texture& t, Cached& c) {
    const std::size_t n = static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height());
    c.behind = true;
    ++stats_.uploads;
    stats_.uploaded_bytes += static_cast<long long>(n) * 4;
    for (Prepared& p : prepared_) {
        if (p.texture != &t || p.version != t.version() || p.pixels.empty()) continue;
        c.own = std::move(p.pixels);
        c.opaque = p.opaque;
        c.uniform = p.uniform;
        c.colour = p.colour;
        return;
    }
    // Not in memory: read straight into the copy (no engine copy made only to be let go).
    if (t.resident() || !t.read_source(c.own)) {
        c.own.resize(n * 4);
        convert_rows(t, 0, 0, t.width(), t.height(), c.own.data(), t.width() * 4);
    } else {
        engine_to_image(words(c.own), t.width(), t.height());
    }
    c.opaque = words_opaque(words(c.own), n);
    c.uniform = words_one_colour(words(c.own), n, c.colour);
}

SDL_Texture* ListRenderer::scaled_for(const engine::Texture& t, const Cached& c, const SDL_Rect& src, int w, int h, SDL_Color tint) {
    const std::uint32_t rgba = (static_cast<std::uint32_t>(tint.r) << 24) | (tint.g << 16) | (tint.b << 8) | tint.a;
    Cached& s = scaled_[ScaledKey{&t, src.x, src.y, src.w, src.h, w, h, rgba}];
    s.last_frame = frame_;
    last_scaled_ = &s;
    if (s.texture && s.version == c.version && s.id == c.id) return s.texture;
    s.width = w;
    s.height = h;
    s.occupancy = {};
    s.quads = {};

    // A changing picture with nearest sampling is resampled where it changed, in the engine's byte order.
    if (c.dynamic && t.filter() == engine::FilterMode::Point) {
        DirtyRegion part;
        const bool partial = s.texture && s.dynamic && s.id == c.id && t.changed_since(s.version, part);
        if (!partial) {
            if (s.texture) SDL_DestroyTexture(s.texture);
            s.texture = SDL_CreateTexture(renderer_, kEngineFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
            part.clear();
            part.add({0, 0, w, h});
        } else {
            // Texture rectangles to the copy's: rows flipped, then through the sampling steps.
            const NearestStep sx(src.w, w), sy(src.h, h);
            DirtyRegion mapped;
            for (const PixelRect& r : part) {
                const PixelRect img = intersection(image_rows(r, t.height()), {src.x, src.y, src.w, src.h});
                if (img.empty()) continue;
                const auto [x0, x1] = sx.covering(img.x - src.x, img.right() - src.x, w);
                const auto [y0, y1] = sy.covering(img.y - src.y, img.bottom() - src.y, h);
                mapped.add({x0, y0, x1 - x0, y1 - y0});
            }
            part = mapped;
        }
        if (s.texture) {
            for (const PixelRect& r : part) {
                const SDL_Rect rect = to_sdl(r);
                void* pixels = nullptr;
                int pitch = 0;
                if (SDL_LockTexture(s.texture, &rect, &pixels, &pitch) != 0) continue;
                resample_nearest(t, src, w, h, tint, r, pixels, pitch);
                SDL_UnlockTexture(s.texture);
            }
        }
        s.version = c.version;
        s.id = c.id;
        s.dynamic = true;
        s.opaque = false;
        ++stats_.rescaled;
        return s.texture;
    }

    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    // Read from the upload where it lies (the software renderer's textures are main memory; the engine may
    // have let its own copy go), or from the engine's pixels for one kept in the engine's order.
    soft::Source in;
    PixelRect from{src.x, src.y, src.w, src.h};
    SurfacePtr staged;
    if (!c.own.empty()) {
        in = {words(c.own), c.width, c.height, c.width, false};
    } else if (c.dynamic || !soft_source(c.texture, in)) {
        staged.reset(SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, SDL_PIXELFORMAT_ARGB8888));
        bool ok = staged != nullptr;
        if (ok && c.dynamic) convert_rows(t, src.x, src.y, src.w, src.h, staged->pixels, staged->pitch);
        else if (ok) ok = read_back(c, src, staged.get());
        if (ok) in = {static_cast<const std::uint32_t*>(staged->pixels), staged->w, staged->h, staged->pitch / 4, false};
        else in = {};
        from = {0, 0, src.w, src.h};
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (s.texture && in.pixels && SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
        // Our own stretch: the same nearest sampling as SDL's, and a bilinear one many times faster.
        const soft::Target out{static_cast<std::uint32_t*>(pixels), w, h, pitch / 4};
        const PixelRect all{0, 0, w, h};
        auto scale = [&](const PixelRect& rows) {
            if (t.filter() == engine::FilterMode::Point)
                soft::stretch(out, rows, in, from, all, {}, 255, false);
            else
                soft::rotated(out, rows, in, from, 0.5f * static_cast<float>(w), 0.5f * static_cast<float>(h), static_cast<float>(w),
                              static_cast<float>(h), 0, {}, 255, true, false);
            if (rgba != 0xffffffffu)
                for (int y = rows.y; y < rows.bottom(); ++y)
                    soft::tint(out.pixels + static_cast<std::ptrdiff_t>(y) * out.stride, w, tint.r, tint.g, tint.b, tint.a);
        };
        // A large copy (a background zoomed in) is made in bands on the band threads: the samples do not
        // depend on the clip, so the copy is the same.
        constexpr long long kBandPixels = 256 * 1024;
        const int bands = pool_ ? static_cast<int>(std::clamp<long long>(static_cast<long long>(w) * h / kBandPixels, 1, 2 * pool_->width())) : 1;
        if (bands > 1)
            pool_->run(bands, [&](int b) {
                const int y0 = static_cast<int>(static_cast<long long>(h) * b / bands), y1 = static_cast<int>(static_cast<long long>(h) * (b + 1) / bands);
                scale({0, y0, w, y1 - y0});
            });
        else
            scale(all);
        SDL_UnlockTexture(s.texture);
    } else if (s.texture) {
        SDL_DestroyTexture(s.texture);
        s.texture = nullptr;
    }
    s.version = c.version;
    s.id = c.id;
    s.dynamic = false;
    s.opaque = c.opaque && tint.a == 255;
    ++stats_.rescaled;
    return s.texture;
}

bool ListRenderer::source_of(Cached* c, SDL_Texture* draw, soft::Source& out) const {
    if (c && !c->own.empty() && draw == c->texture) {
        out = {words(c->own), c->width, c->height, c->width, false};
        return true;
    }
    if (c && c->in_place && draw == c->texture) {
        // Engine rows run bottom-up: image row 0 is the last one.
        const engine::Texture& t = *c->engine;
        const auto* px = reinterpret_cast<const std::uint32_t*>(t.pixels().data());
        out = {px + static_cast<std::ptrdiff_t>(t.height() - 1) * t.width(), t.width(), t.height(), -t.width(), true};
        return true;
    }
    return soft_source(draw, out);
}

SDL_Texture* ListRenderer::for_sdl(Cached* c) {
    if (!c) return nullptr;
    if (!c->own.empty() && (c->behind || !c->texture)) {
        if (!c->texture) {
            c->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, c->width, c->height);
            if (!c->texture) {
                engine::Log::error("Cannot create a " + std::to_string(c->width) + "x" + std::to_string(c->height) +
                                   " texture: " + sdl_error());
                return nullptr;
            }
            SDL_SetTextureScaleMode(c->texture, c->linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(c->texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < c->height; ++y)
                std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch,
                            words(c->own) + static_cast<std::size_t>(y) * c->width, static_cast<std::size_t>(c->width) * 4);
            SDL_UnlockTexture(c->texture);
        }
        c->behind = false;
        return c->texture;
    }
    if (c->in_place && c->behind) {
        upload(*c->engine, *c, nullptr);
        c->behind = false;
    }
    return c->texture;
}

bool ListRenderer::read_back(const Cached& c, const SDL_Rect& src, SDL_Surface* to) {
    void* pixels = nullptr;
    int pitch = 0;
    // The software renderer's streaming textures are surfaces: locking shows their pixels as they are.
    if (SDL_LockTexture(c.texture, &src, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < src.h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(to->pixels) + static_cast<std::size_t>(y) * to->pitch,
                    static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch, static_cast<std::size_t>(src.w) * 4);
    SDL_UnlockTexture(c.texture);
    return true;
}

// ---------------------------------------------------------------- records

void ListRenderer::read_ahead(const engine::RenderList& list) {
    if (!direct_ || !pool_ || pool_->width() < 2) return;
    std::vector<const engine::Texture*> wanted;
    for (const engine::DrawItem& item : list.items) {
        const engine::Texture* t = nullptr;
        if (const auto* q = std::get_if<engine::QuadItem>(&item)) t = q->texture;
        else if (const auto* f = std::get_if<engine::FanItem>(&item)) t = f->texture;
        if (!t || t->resident() || !t->has_source() || t->width() <= 0 || t->height() <= 0) continue;
        // Already uploaded: its pixels are not needed.
        if (auto it = textures_.find(t); it != textures_.end() && (it->second.texture || !it->second.own.empty()) && it->second.id == t->id() &&
                                          it->second.version == t->version())
            continue;
        if (shows_nothing(list, item)) continue;
        wanted.push_back(t);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.size() < 2) return;
    // Many megabytes of new pictures (a new scene, a level's first frame): the pictures this frame does not
    // show are let go first, however recently they were drawn, so the new ones take their memory instead of
    // fresh pages.
    long long bytes = 0;
    for (const engine::Texture* t : wanted) bytes += 4LL * t->width() * t->height();
    if (bytes >= kManyNewBytes) {
        std::unordered_map<const engine::Texture*, bool> shown;
        for (const engine::DrawItem& item : list.items) {
            if (const auto* q = std::get_if<engine::QuadItem>(&item)) shown[q->texture] = true;
            else if (const auto* f = std::get_if<engine::FanItem>(&item)) shown[f->texture] = true;
        }
        for (auto it = scaled_.begin(); it != scaled_.end();) {
            if (shown.count(std::get<0>(it->first)) == 0) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = scaled_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (shown.count(it->first) == 0) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The largest first, so the last one to finish is a small one.
    std::sort(wanted.begin(), wanted.end(), [](const engine::Texture* a, const engine::Texture* b) {
        return static_cast<long long>(a->width()) * a->height() > static_cast<long long>(b->width()) * b->height();
    });
    prepared_.resize(wanted.size());
    pool_->run(static_cast<int>(wanted.size()), [&](int i) {
        const engine::Texture& t = *wanted[static_cast<std::size_t>(i)];
        Prepared& p = prepared_[static_cast<std::size_t>(i)];
        p.texture = &t;
        p.version = t.version();
        // Read into what becomes our own copy, turned into image rows where it lies.
        if (!t.read_source(p.pixels)) {
            p.pixels.clear();
            return;
        }
        const std::size_t n = static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height());
        engine_to_image(words(p.pixels), t.width(), t.height());
        p.opaque = words_opaque(words(p.pixels), n);
        p.uniform = words_one_colour(words(p.pixels), n, p.colour);
    });
}

void ListRenderer::record(const engine::RenderList& list) {
    // The pictures this frame shows for the first time are read back from their files side by side (a level's
    // first frame may read several full-screen ones); texture_for() then finds them in memory.
    read_ahead(list);
    records_.resize(list.items.size());
    infos_.assign(list.items.size(), ItemInfo{});
    quads_.resize(list.items.size());
    reusable_.assign(list.items.size(), 0);
    for (std::size_t k = 0; k < list.items.size(); ++k) {
        const engine::DrawItem& item = list.items[k];
        ItemRecord& r = records_[k];
        ItemInfo& info = infos_[k];
        if (const auto* q = std::get_if<engine::QuadItem>(&item)) {
            // The same quad as last frame, texture version included: its record and drawing facts stand (a
            // still frame is mostly these). Its texture is still held: it was drawn last frame.
            quads_[k] = *q;
            if (k < last_quads_.size() && last_reusable_[k] && std::memcmp(&last_quads_[k], q, sizeof(engine::QuadItem)) == 0) {
                r = last_records_[k];
                info = last_infos_[k];
                if (info.tex) info.tex->last_frame = frame_;
                if (info.scaled) info.scaled->last_frame = frame_;
                reusable_[k] = 1;
                continue;
            }
        }
        if (shows_nothing(list, item)) {
            // Covers no pixel, is clear or lies off screen: one record for all such, so however it changes it
            // changes nothing. Its texture stays held for when it shows again.
            r = ItemRecord{};
            r.hash = r.shape_hash = kShowsNothing;
            info.skip = true;
            const engine::Texture* t = nullptr;
            if (const auto* q = std::get_if<engine::QuadItem>(&item)) t = q->texture, reusable_[k] = 1;
            else if (const auto* f = std::get_if<engine::FanItem>(&item)) t = f->texture;
            if (auto it = t ? textures_.find(t) : textures_.end(); it != textures_.end()) it->second.last_frame = frame_;
            continue;
        }
        RecordHash h;
        h.word(item.index());
        if (const auto* q = std::get_if<engine::QuadItem>(&item)) {
            info.tex = texture_for(q->texture, q->texture_version);
            reusable_[k] = !q->texture || info.tex;
            info.skip = q->texture && !info.tex;
            h.word(reinterpret_cast<std::uintptr_t>(q->texture));
            const engine::Vec2* p = q->pos;
            const bool upright = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
            // Corners, texture corners and colour lie one after another: hashed as one run of floats.
            static_assert(offsetof(engine::QuadItem, uv) == offsetof(engine::QuadItem, pos) + 8 * sizeof(float) &&
                          offsetof(engine::QuadItem, color) == offsetof(engine::QuadItem, uv) + 8 * sizeof(float));
            if (software_ && upright) {
                // The software path copies to whole pixels: a move that rounds to the same ones shows nothing new.
                for (float v : {p[0].x, p[0].y, p[2].x, p[2].y}) h.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(round_px(v))));
                h.word(std::signbit(p[1].x - p[0].x) | (std::signbit(p[3].y - p[0].y) << 1));
                h.floats(&q->uv[0].x, 12);
            } else {
                h.floats(&q->pos[0].x, 20);
            }
            r.texture = q->texture;
            r.texture_version = q->texture_version;
            r.bounds = bounds_of(q->pos, 4);
            // An upright quad fully opaque paints every pixel it covers whole.
            const bool opaque = q->color.a >= 1.0f && (!q->texture || (info.tex && info.tex->opaque));
            if (upright && opaque) {
                const float x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
                const float y0 = std::min(p[0].y, p[3].y), y1 = std::max(p[0].y, p[3].y);
                const int l = to_pixel(std::ceil(x0)), t = to_pixel(std::ceil(y0));
                info.covers = {l, t, to_pixel(std::floor(x1)) - l, to_pixel(std::floor(y1)) - t};
            }
        } else if (const auto* f = std::get_if<engine::FanItem>(&item)) {
            const bool valid = f->count >= 3 && f->first + f->count <= list.fan_positions.size();
            info.tex = valid ? texture_for(f->texture, f->texture_version) : nullptr;
            info.skip = !valid || (f->texture && !info.tex);
            h.word(reinterpret_cast<std::uintptr_t>(f->texture));
            h.floats(&f->color.r, 4);
            r.texture = f->texture;
            r.texture_version = f->texture_version;
            if (valid) {
                h.floats(&list.fan_positions[f->first].x, 2 * f->count);
                const std::size_t uvs = std::min<std::size_t>(f->count, list.fan_uvs.size() > f->first ? list.fan_uvs.size() - f->first : 0);
                if (uvs) h.floats(&list.fan_uvs[f->first].x, 2 * uvs);
                r.bounds = bounds_of(&list.fan_positions[f->first], f->count);
            }
        } else if (const auto* t = std::get_if<engine::TextItem>(&item)) {
            h.bytes(t->text.data(), t->text.size());
            h.bytes(t->font.data(), t->font.size());
            h.word(static_cast<std::uint64_t>(t->pixel_size));
            h.floats(&t->color.r, 4);
            h.floats(&t->rect.x, 4);
            h.word((static_cast<std::uint64_t>(t->alignment) << 2) | (t->bold ? 2u : 0u) | (t->wrap ? 1u : 0u));
            // The label's picture is made (or found) now: its size is its extent.
            const float scale = text_scale_;
            const int wrap = t->wrap && t->rect.w > 0 ? static_cast<int>(t->rect.w * scale) : 0;
            const SDL_Color c = to_sdl(t->color);
            if (c.a != 0)
                info.text = text_.get(t->text, t->font, std::max(1, static_cast<int>(t->pixel_size * scale + 0.5f)), t->bold,
                                      wrap, t->alignment, c);
            info.skip = !info.text.texture;
            if (info.text.texture) {
                const float w = info.text.width / scale, hh = info.text.height / scale;
                const int a = static_cast<int>(t->alignment);
                const int column = a % 3, line = a / 3;
                SDL_FRect dst{t->rect.x, t->rect.y, w, hh};
                if (column == 1) dst.x += (t->rect.w - w) * 0.5f;
                if (column == 2) dst.x += t->rect.w - w;
                if (line == 1) dst.y += (t->rect.h - hh) * 0.5f;
                if (line == 2) dst.y += t->rect.h - hh;
                if (software_ && scale == 1.0f) {
                    dst.x = std::round(dst.x);
                    dst.y = std::round(dst.y);
                }
                info.text_dst = dst;
                const engine::Vec2 corners[2] = {{dst.x, dst.y}, {dst.x + dst.w, dst.y + dst.h}};
                r.bounds = bounds_of(corners, 2);
            }
        }
        r.shape_hash = h.h;
        h.word(r.texture_version);
        r.hash = h.h;
        if (info.skip) r.bounds = {};
        // Shown as it was (a move that rounds to the same pixels): its scaled copy is still the one on screen.
        if (k < last_records_.size() && last_records_[k].hash == r.hash && last_infos_[k].scaled) {
            info.scaled = last_infos_[k].scaled;
            info.scaled->last_frame = frame_;
        }
        if (k < last_records_.size() && last_records_[k].texture == r.texture && r.texture) {
            const ItemInfo& was = last_infos_[k];
            info.scaled_w = was.scaled_w, info.scaled_h = was.scaled_h, info.before_w = was.before_w, info.before_h = was.before_h;
        }
    }
}

bool ListRenderer::shows_nothing(const engine::RenderList& list, const engine::DrawItem& item) const {
    const PixelRect screen{0, 0, list.screen_width, list.screen_height};
    if (const auto* q = std::get_if<engine::QuadItem>(&item)) {
        const engine::Vec2* p = q->pos;
        if (to_sdl(q->color).a == 0 || !finite_points(p, 4)) return true;
        if (intersection(bounds_of(p, 4), screen).empty()) return true;
        if (doubled_area(p, 4) < 1e-6f) return true;
        const bool upright = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
        if (software_ && upright) {
            // Copied to whole pixels: a quad thinner than half a pixel rounds to none.
            const float x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
            const float y0 = std::min(p[0].y, p[3].y), y1 = std::max(p[0].y, p[3].y);
            return round_px(x1) <= round_px(x0) || round_px(y1) <= round_px(y0);
        }
        return false;
    }
    if (const auto* f = std::get_if<engine::FanItem>(&item)) {
        if (f->count < 3 || f->first + f->count > list.fan_positions.size()) return false;  // a fault, skipped anyway
        const engine::Vec2* p = &list.fan_positions[f->first];
        if (to_sdl(f->color).a == 0 || !finite_points(p, f->count)) return true;
        if (intersection(bounds_of(p, f->count), screen).empty()) return true;
        float area = 0;
        for (std::uint32_t i = 1; i + 1 < f->count; ++i) {
            const engine::Vec2 a = p[i] - p[0], b = p[i + 1] - p[0];
            area += std::abs(a.x * b.y - a.y * b.x);
        }
        return area < 1e-6f;
    }
    if (const auto* t = std::get_if<engine::TextItem>(&item)) return to_sdl(t->color).a == 0 || t->text.empty() || t->pixel_size <= 0;
    return false;
}

// The screen area showing the texture rectangles that changed between the two versions: each rectangle's
// corners through the quad's map from texture coordinates to the screen.
bool ListRenderer::texture_area(const engine::RenderList& list, const ItemRecord& before, const ItemRecord& now,
                                DirtyRegion& out) const {
    const std::size_t k = static_cast<std::size_t>(&now - records_.data());
    const auto* q = k < list.items.size() ? std::get_if<engine::QuadItem>(&list.items[k]) : nullptr;
    if (!q || !q->texture) return false;
    DirtyRegion changed;
    if (!q->texture->changed_since(before.texture_version, changed)) return false;
    const engine::Vec2 *p = q->pos, *t = q->uv;
    const float du = t[1].x - t[0].x, dv = t[3].y - t[0].y;
    if (std::abs(du) < 1e-9f || std::abs(dv) < 1e-9f || t[0].y != t[1].y || t[0].x != t[3].x) return false;
    const float w = static_cast<float>(q->texture->width()), h = static_cast<float>(q->texture->height());
    auto at = [&](float u, float v) {
        const float a = (u - t[0].x) / du, b = (v - t[0].y) / dv;
        return engine::Vec2{p[0].x + a * (p[1].x - p[0].x) + b * (p[3].x - p[0].x),
                            p[0].y + a * (p[1].y - p[0].y) + b * (p[3].y - p[0].y)};
    };
    for (const PixelRect& r : changed) {
        const PixelRect img = image_rows(r, q->texture->height());
        const float u0 = img.x / w, u1 = img.right() / w, v0 = img.y / h, v1 = img.bottom() / h;
        const engine::Vec2 corners[4] = {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
        // Nearest sampling may pick a texel one step away: one texel's worth more on each side.
        PixelRect s = bounds_of(corners, 4);
        const float texel = std::max(std::abs(p[1].x - p[0].x) / (std::abs(du) * w), std::abs(p[3].y - p[0].y) / (std::abs(dv) * h));
        const int grow = std::min(64, static_cast<int>(std::ceil(texel)) + 1);
        s = {s.x - grow, s.y - grow, s.w + 2 * grow, s.h + 2 * grow};
        out.add(intersection(s, now.bounds));
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void ListRenderer::add_vertex(engine::Vec2 pos, engine::Vec2 uv, SDL_Color c) {
    vertices_.push_back(SDL_Vertex{SDL_FPoint{pos.x, pos.y}, c, SDL_FPoint{uv.x, uv.y}});
}

void ListRenderer::flush() {
    if (!indices_.empty()) {
        paint();
        if (batch_texture_) SDL_SetTextureBlendMode(batch_texture_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        sdl_drew();
        ++stats_.batches;
        stats_.triangles += static_cast<int>(indices_.size() / 3);
    }
    vertices_.clear();
    indices_.clear();
}

SDL_Texture* ListRenderer::copy_source(const engine::QuadItem& q, Cached* tex, const SDL_Rect& src, int w, int h, SDL_Color c,
                                       const SDL_Rect*& from, SDL_Color& mod) {
    from = &src;
    mod = c;
    if (!software_) return tex->texture;
    // Blits that scale or tint are the software renderer's slowest paths: do that once, then copy 1:1.
    if ((w != src.w || h != src.h || !is_white(c)) && static_cast<long>(w) * h <= 4096L * 4096L) {
        if (SDL_Texture* s = scaled_for(*q.texture, *tex, src, w, h, c)) {
            from = nullptr;
            mod = {255, 255, 255, 255};
            return s;
        }
    }
    return tex->texture;
}

// An item drawn at a new size again (a hint pulsing, the camera zooming) is scaled straight into the picture,
// clipped to what is drawn, on the band threads: a copy made at each size would be used once. The samples
// are the ones a copy would hold, so the pixels are the same either way.
bool ListRenderer::scale_straight(const engine::QuadItem& q, Cached* tex, const SDL_Rect& src, const SDL_Rect& whole, int flip,
                                  SDL_Color c) {
    if (!direct_ || !drawing_ || !is_white(c) || flip != SDL_FLIP_NONE || tex->dynamic) return false;
    if (whole.w == src.w && whole.h == src.h) return false;
    // Not drawn at another size before, or at this one in the last two draws (a sprite drifting by less
    // than a pixel rounds to two sizes in turn): a copy is worth keeping. One larger than the screen (a
    // background zoomed in) is always scaled straight in: only its part on screen is drawn, where a copy
    // would scale all of it (a 4070 x 1144 one took 18 ms) and hold megabytes.
    const ItemInfo& d = *drawing_;
    const bool past_screen = static_cast<long long>(whole.w) * whole.h > static_cast<long long>(target_.width) * target_.height;
    if (!past_screen && (d.scaled_w == 0 || (d.scaled_w == whole.w && d.scaled_h == whole.h) ||
                         (d.before_w == whole.w && d.before_h == whole.h)))
        return false;
    if (scaled_.count(ScaledKey{q.texture, src.x, src.y, src.w, src.h, whole.w, whole.h, 0xffffffffu})) return false;
    soft::Source pixels;
    if (!source_of(tex, tex->texture, pixels)) return false;
    soft::Op op;
    op.rect = {src.x, src.y, src.w, src.h};
    op.from = pixels;
    if (q.texture->filter() == engine::FilterMode::Point) {
        op.kind = soft::Op::Kind::Stretch;
        op.x = whole.x;
        op.y = whole.y;
        op.width = whole.w;
        op.height = whole.h;
    } else {
        op.kind = soft::Op::Kind::Rotated;
        op.cx = static_cast<float>(whole.x) + 0.5f * static_cast<float>(whole.w);
        op.cy = static_cast<float>(whole.y) + 0.5f * static_cast<float>(whole.h);
        op.w = static_cast<float>(whole.w);
        op.h = static_cast<float>(whole.h);
        op.linear = true;
    }
    op.blend = !tex->opaque;
    ops_.push_back(op);
    drawing_->drawn_at(whole.w, whole.h);
    ++stats_.scaled_direct;
    return true;
}

bool ListRenderer::draw_upright(const engine::QuadItem& q, Cached* tex) {
    constexpr float e = 0.01f;
    auto same = [](float a, float b) { return std::abs(a - b) < e; };
    const engine::Vec2* p = q.pos;
    const engine::Vec2* t = q.uv;
    // Corners far past any screen (a scale of 1e9) overflow the integer rectangles below; such a quad is
    // left out rather than drawn wrong.
    constexpr float kFar = 1e7f;
    for (int i = 0; i < 4; ++i)
        if (!(std::abs(p[i].x) < kFar && std::abs(p[i].y) < kFar)) return true;
    if (!(same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x))) return false;
    if (!(same(t[0].y, t[1].y) && same(t[1].x, t[2].x) && same(t[2].y, t[3].y) && same(t[3].x, t[0].x))) return false;
    const float w = p[1].x - p[0].x, h = p[3].y - p[0].y;
    flush();
    batch_texture_ = nullptr;
    if (std::abs(w) < e || std::abs(h) < e) return true;  // nothing to see
    const SDL_Color c = to_sdl(q.color);
    const SDL_FRect dst{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::abs(w), std::abs(h)};
    ++stats_.batches;
    if (!tex && direct_) {
        // Corner and size cut to whole pixels apart, as SDL's own fill does, so the edges stay where they were.
        soft::Op op;
        op.rect = {to_pixel(std::trunc(dst.x)), to_pixel(std::trunc(dst.y)), to_pixel(std::trunc(dst.w)), to_pixel(std::trunc(dst.h))};
        op.argb = argb(c);
        op.blend = c.a != 255;
        ops_.push_back(op);
        return true;
    }
    if (!tex) {
        paint();
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRectF(renderer_, &dst);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        sdl_drew();
        return true;
    }
    const float du = t[1].x - t[0].x, dv = t[3].y - t[0].y;
    SDL_Rect src;
    if (!source_rect(t, tex->width, tex->height, src)) return true;
    int flip = SDL_FLIP_NONE;
    if ((w > 0) != (du > 0)) flip |= SDL_FLIP_HORIZONTAL;
    if ((h > 0) != (dv > 0)) flip |= SDL_FLIP_VERTICAL;

    SDL_FRect to = dst;
    const SDL_Rect* from = &src;
    SDL_Color mod = c;
    SDL_Texture* draw = tex->texture;
    bool opaque = tex->opaque && c.a == 255;
    if (software_) {
        const int x0 = to_pixel(std::round(dst.x)), y0 = to_pixel(std::round(dst.y));
        const int x1 = to_pixel(std::round(std::max(p[0].x, p[1].x))), y1 = to_pixel(std::round(std::max(p[0].y, p[3].y)));
        const SDL_Rect whole{x0, y0, x1 - x0, y1 - y0};
        if (whole.w <= 0 || whole.h <= 0) return true;
        // A picture of one colour stretched anywhere is that colour: a fill, no scaled copy to make.
        if (direct_ && tex->uniform) {
            soft::Op op;
            op.rect = {whole.x, whole.y, whole.w, whole.h};
            op.argb = tex->colour;
            soft::tint(&op.argb, 1, c.r, c.g, c.b, c.a);
            op.blend = (op.argb >> 24) != 255;
            ops_.push_back(op);
            return true;
        }
        // A changing picture with nearest sampling (a mask being rubbed) is stretched straight from its
        // upload: a scaled copy would be resampled where it changed and then copied again.
        soft::Source pixels;
        if (direct_ && tex->dynamic && q.texture->filter() == engine::FilterMode::Point && c.r == 255 && c.g == 255 &&
            c.b == 255 && source_of(tex, tex->texture, pixels)) {
            soft::Op op;
            op.kind = soft::Op::Kind::Stretch;
            op.rect = {src.x, src.y, src.w, src.h};
            op.from = pixels;
            op.x = whole.x;
            op.y = whole.y;
            op.width = whole.w;
            op.height = whole.h;
            op.flip = to_flip(flip);
            op.alpha = c.a;
            ops_.push_back(op);
            return true;
        }
        if (scale_straight(q, tex, src, whole, flip, c)) return true;
        draw = copy_source(q, tex, src, whole.w, whole.h, c, from, mod);
        if (drawing_ && (whole.w != src.w || whole.h != src.h)) drawing_->drawn_at(whole.w, whole.h);
        if (draw != tex->texture) opaque = opaque && !tex->dynamic;
        to = {static_cast<float>(whole.x), static_cast<float>(whole.y), static_cast<float>(whole.w), static_cast<float>(whole.h)};
    }
    soft::Source pixels;
    if (direct_ && mod.r == 255 && mod.g == 255 && mod.b == 255 && source_of(tex, draw, pixels)) {
        const PixelRect part = from ? PixelRect{from->x, from->y, from->w, from->h} : PixelRect{0, 0, pixels.width, pixels.height};
        const int x = to_pixel(to.x), y = to_pixel(to.y);
        if (part.w == to_pixel(to.w) && part.h == to_pixel(to.h)) {
            soft::Op op;
            op.kind = soft::Op::Kind::Copy;
            op.rect = part;
            op.from = pixels;
            op.x = x;
            op.y = y;
            op.flip = to_flip(flip);
            op.alpha = mod.a;
            op.blend = !opaque;
            ops_.push_back(op);
            return true;
        }
    }
    paint();
    if (draw == tex->texture) draw = for_sdl(tex);
    if (!draw) return true;
    SDL_SetTextureBlendMode(draw, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(draw, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(draw, mod.a);
    // The plain copy has the software renderer's fast blit; a flipped one goes through its rotation code.
    if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, draw, from, &to);
    else SDL_RenderCopyExF(renderer_, draw, from, &to, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    sdl_drew();
    return true;
}

// A turned rectangle with the texture laid straight along its sides: one rotated copy.
bool ListRenderer::draw_rotated(const engine::QuadItem& q, Cached* tex) {
    if (!tex) return false;
    const engine::Vec2* p = q.pos;
    const engine::Vec2* t = q.uv;
    const engine::Vec2 e1 = p[1] - p[0], e3 = p[3] - p[0];
    const float w = e1.length(), h = e3.length();
    if (w < 0.5f || h < 0.5f) return false;
    const float dot = e1.x * e3.x + e1.y * e3.y;
    const engine::Vec2 opposite = p[1] + e3 - p[2];
    if (std::abs(dot) > 1e-3f * w * h || opposite.length() > 0.01f) return false;
    if (t[0].y != t[1].y || t[1].x != t[2].x || t[2].y != t[3].y || t[3].x != t[0].x) return false;
    const float du = t[1].x - t[0].x, dv = t[3].y - t[0].y;
    SDL_Rect src;
    if (!source_rect(t, tex->width, tex->height, src)) return false;

    flush();
    batch_texture_ = nullptr;
    const bool mirrored = e1.x * e3.y - e1.y * e3.x < 0;  // y down: a plain rectangle turns clockwise
    int flip = SDL_FLIP_NONE;
    if (du < 0) flip |= SDL_FLIP_HORIZONTAL;
    if ((dv < 0) != mirrored) flip |= SDL_FLIP_VERTICAL;
    const double angle = std::atan2(e1.y, e1.x) * 180.0 / static_cast<double>(engine::kPi);
    const engine::Vec2 centre = (p[0] + p[2]) * 0.5f;
    const SDL_Color c = to_sdl(q.color);
    const int iw = std::max(1, to_pixel(std::round(w))), ih = std::max(1, to_pixel(std::round(h)));
    const SDL_Rect* from = &src;
    SDL_Color mod = c;
    SDL_Texture* draw = copy_source(q, tex, src, iw, ih, c, from, mod);
    const float dw = software_ ? static_cast<float>(iw) : w, dh = software_ ? static_cast<float>(ih) : h;
    const SDL_FRect to{centre.x - dw * 0.5f, centre.y - dh * 0.5f, dw, dh};
    ++stats_.batches;
    ++stats_.rotated;
    soft::Source pixels;
    if (direct_ && mod.r == 255 && mod.g == 255 && mod.b == 255 && source_of(tex, draw, pixels)) {
        const PixelRect part = from ? PixelRect{from->x, from->y, from->w, from->h} : PixelRect{0, 0, pixels.width, pixels.height};
        // What is drawn turned has its clear blocks known, so that they are skipped.
        Cached* drawn = draw == tex->texture ? tex : last_scaled_ && last_scaled_->texture == draw ? last_scaled_ : nullptr;
        if (drawn && !drawn->dynamic && !pixels.rgba) {
            if (!drawn->occupancy.blocks)
                drawn->occupancy = soft::occupancy_of(pixels.pixels, pixels.width, pixels.height, pixels.stride, drawn->blocks);
            // Its quads, four times its size: for pictures up to 320 x 320 (icons and parts).
            if (drawn->quads.empty() && soft::quads_help() && static_cast<long>(pixels.width) * pixels.height <= kQuadPixels)
                soft::quads_of(pixels.pixels, pixels.width, pixels.height, pixels.stride, drawn->quads);
        }
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        if (draw == tex->texture && !tex->own.empty()) mode = tex->linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        else SDL_GetTextureScaleMode(draw, &mode);
        soft::Op op;
        op.kind = soft::Op::Kind::Rotated;
        op.rect = part;
        op.from = pixels;
        op.cx = centre.x;
        op.cy = centre.y;
        op.w = dw;
        op.h = dh;
        op.degrees = angle;
        op.flip = to_flip(flip);
        op.alpha = mod.a;
        op.linear = mode != SDL_ScaleModeNearest;
        if (drawn) op.occupancy = drawn->occupancy;
        if (drawn && !drawn->quads.empty()) op.quads = drawn->quads.data();
        ops_.push_back(op);
        return true;
    }
    paint();
    if (draw == tex->texture) draw = for_sdl(tex);
    if (!draw) return true;
    SDL_SetTextureBlendMode(draw, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(draw, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(draw, mod.a);
    SDL_RenderCopyExF(renderer_, draw, from, &to, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    sdl_drew();
    return true;
}

void ListRenderer::draw_text(const ItemInfo& info, SDL_Color c) {
    if (!info.text.texture || c.a == 0) return;
    ++stats_.texts;
    const SDL_FRect& d = info.text_dst;
    soft::Source pixels;
    if (direct_ && d.x == std::round(d.x) && d.y == std::round(d.y) && static_cast<int>(d.w) == info.text.width &&
        static_cast<int>(d.h) == info.text.height && soft_source(info.text.texture, pixels)) {
        soft::Op op;
        op.kind = soft::Op::Kind::Copy;
        op.rect = {0, 0, pixels.width, pixels.height};
        op.from = pixels;
        op.x = to_pixel(d.x);
        op.y = to_pixel(d.y);
        op.alpha = c.a;
        ops_.push_back(op);
        return;
    }
    paint();
    SDL_SetTextureAlphaMod(info.text.texture, c.a);
    SDL_RenderCopyF(renderer_, info.text.texture, nullptr, &info.text_dst);
    sdl_drew();
}

// Geometry is batched per texture: a new texture flushes what was gathered for the previous one.
void ListRenderer::use_batch_texture(SDL_Texture* sdl) {
    if (sdl != batch_texture_) {
        flush();
        batch_texture_ = sdl;
    }
    if (sdl) {
        SDL_SetTextureColorMod(sdl, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdl, 255);
    }
}

void ListRenderer::draw_item(const engine::RenderList& list, std::size_t k) {
    ItemInfo& info = infos_[k];
    if (info.skip) return;
    const engine::DrawItem& item = list.items[k];
    if (const auto* q = std::get_if<engine::QuadItem>(&item)) {
        last_scaled_ = nullptr;
        drawing_ = &info;
        const bool drawn = draw_upright(*q, info.tex) || draw_rotated(*q, info.tex);
        drawing_ = nullptr;
        if (last_scaled_) info.scaled = last_scaled_;
        if (drawn) return;
        use_batch_texture(for_sdl(info.tex));
        const int base = static_cast<int>(vertices_.size());
        const SDL_Color c = to_sdl(q->color);
        for (int i = 0; i < 4; ++i) add_vertex(q->pos[i], q->uv[i], c);
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    } else if (const auto* f = std::get_if<engine::FanItem>(&item)) {
        use_batch_texture(for_sdl(info.tex));
        const int base = static_cast<int>(vertices_.size());
        const SDL_Color c = to_sdl(f->color);
        for (std::uint32_t i = 0; i < f->count; ++i) {
            const std::size_t at = f->first + i;
            add_vertex(list.fan_positions[at], at < list.fan_uvs.size() ? list.fan_uvs[at] : engine::Vec2{}, c);
        }
        for (std::uint32_t i = 1; i + 1 < f->count; ++i) {
            indices_.push_back(base);
            indices_.push_back(base + static_cast<int>(i));
            indices_.push_back(base + static_cast<int>(i) + 1);
        }
    } else if (const auto* t = std::get_if<engine::TextItem>(&item)) {
        flush();
        batch_texture_ = nullptr;
        draw_text(info, to_sdl(t->color));
    }
}

// One pass over the items that reach `clip` (all of them without one), on the camera's colour unless the
// first of them paints the whole area opaque anyway.
void ListRenderer::draw_pass(const engine::RenderList& list, const PixelRect* clip, std::size_t build_base) {
    const PixelRect area = clip ? *clip : PixelRect{0, 0, list.screen_width, list.screen_height};
    std::size_t first = base_items_;
    if (base_items_ > 0) {
        // The steady bottom as it was composed.
        soft::Op op;
        op.kind = soft::Op::Kind::Copy;
        op.rect = area;
        op.from = {base_.data(), target_.width, target_.height, target_.width, false};
        op.x = area.x;
        op.y = area.y;
        op.blend = false;
        ops_.push_back(op);
        stats_.base_items = base_items_;
    } else {
        while (first < records_.size() && intersection(records_[first].bounds, area).empty()) ++first;
        const bool covered = first < records_.size() && !infos_[first].skip && intersection(infos_[first].covers, area) == area;
        if (!covered && direct_) {
            soft::Op op;
            op.rect = area;
            op.argb = argb(to_sdl(list.clear_color)) | 0xff000000u;
            op.blend = false;
            ops_.push_back(op);
        } else if (!covered) {
            const SDL_Color clear = to_sdl(list.clear_color);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
            const SDL_Rect r = to_sdl(area);
            SDL_RenderFillRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            sdl_drew();
        }
    }
    // Everything below item `build_base` is on the target once it is reached: kept as the base.
    auto keep_base = [&] {
        flush();
        paint();
        base_.resize(static_cast<std::size_t>(target_.width) * static_cast<std::size_t>(target_.height));
        for (int y = 0; y < target_.height; ++y)
            std::memcpy(base_.data() + static_cast<std::size_t>(y) * target_.width,
                        target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.stride, static_cast<std::size_t>(target_.width) * 4);
        base_items_ = build_base;
        base_hashes_.resize(build_base);
        for (std::size_t i = 0; i < build_base; ++i) base_hashes_[i] = records_[i].hash;
        base_frame_ = frame_;
    };
    batch_texture_ = nullptr;
    for (std::size_t k = first; k < records_.size(); ++k) {
        if (k == build_base && build_base > 0) keep_base();
        if (!clip || !intersection(records_[k].bounds, area).empty()) draw_item(list, k);
    }
    if (build_base > 0 && build_base >= records_.size() && base_items_ == 0) keep_base();
    flush();
    paint();
    stats_.redrawn_pixels += area.area();
}

bool ListRenderer::base_holds(const engine::RenderList& list) const {
    if (base_items_ == 0 || records_.size() < base_items_ || list.screen_width != target_.width ||
        list.screen_height != target_.height || !(list.clear_color == last_clear_))
        return false;
    for (std::size_t i = 0; i < base_items_; ++i)
        if (records_[i].hash != base_hashes_[i]) return false;
    return true;
}

void ListRenderer::drop_unused() {
    // Textures that were not in this frame are let go; they come back with a fresh upload.
    for (auto it = textures_.begin(); it != textures_.end();) {
        const std::uint64_t keep = it->second.only_copy ? kOnlyCopyFrames : 0;
        if (it->second.last_frame + keep < frame_) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    std::size_t bytes = 0;
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.last_frame + 30 < frame_) {
            SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            bytes += static_cast<std::size_t>(it->second.width) * static_cast<std::size_t>(it->second.height) * 4;
            ++it;
        }
    }
    // A picture whose size is tweened leaves a copy per frame behind: past the budget the oldest go.
    if (bytes <= kScaledBudget) return;
    std::vector<std::map<ScaledKey, Cached>::iterator> idle;
    for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
        if (it->second.last_frame != frame_) idle.push_back(it);
    std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.last_frame < b->second.last_frame; });
    for (auto it : idle) {
        if (bytes <= kScaledBudget) break;
        bytes -= static_cast<std::size_t>(it->second.width) * static_cast<std::size_t>(it->second.height) * 4;
        SDL_DestroyTexture(it->second.texture);
        scaled_.erase(it);
    }
}

bool ListRenderer::draw(const engine::RenderList& list) {
    stats_ = {};
    ++frame_;
    // Recording uploads changed textures and makes the labels' pictures, so both are ready to draw.
    record(list);
    prepared_.clear();

    const PixelRect screen{0, 0, list.screen_width, list.screen_height};
    bool whole = whole_ || list.screen_width != last_width_ || list.screen_height != last_height_ ||
                 !(list.clear_color == last_clear_);

    // How long each item has stood still, and how many of the first ones have for a while.
    steady_.resize(records_.size());
    std::size_t steady = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        steady_[i] = i < last_records_.size() && last_records_[i].hash == records_[i].hash ? steady_[i] + 1 : 0;
        if (steady == i && steady_[i] >= kSteadyFrames) ++steady;
    }
    if (!direct_ || whole_ || !base_holds(list)) {
        base_items_ = 0;
        base_.clear();
        base_.shrink_to_fit();
    }
    dirty_.clear();
    if (!whole) {
        // Past the share drawn whole anyway, the rest of the changes are not looked at.
        const WholeAt whole_at{screen, keeps_picture_ ? static_cast<long long>(kWholeShare * static_cast<double>(screen.area())) : 0};
        diff_.changes(last_records_, records_,
                      [&](const ItemRecord& b, const ItemRecord& n, DirtyRegion& out) { return texture_area(list, b, n, out); },
                      dirty_, &whole_at);
        dirty_.clip(screen);
        // A GPU back buffer holds nothing of the last frame: any change is drawn whole.
        whole = !dirty_.empty() &&
                (!keeps_picture_ || static_cast<double>(dirty_.area()) > kWholeShare * static_cast<double>(screen.area()));
    }
    if (whole) {
        dirty_.clear();
        dirty_.add(screen);
    }
    const bool drew = !dirty_.empty();
    // The helpers wake while the pass is put together, ready when it is painted.
    if (drew && pool_ && static_cast<double>(dirty_.area()) >= 0.25 * static_cast<double>(screen.area())) pool_->prepare();
    // A frame that draws anyway composes a base of the steady items (again, when more have become steady);
    // once in a while, as that frame is drawn whole.
    std::size_t build_base = 0;
    if (drew && direct_ && steady >= kMinBaseItems && steady > base_items_ && base_frame_ + kSteadyFrames <= frame_) {
        build_base = steady;
        base_items_ = 0;
        whole = true;
        dirty_.clear();
        dirty_.add(screen);
    }
    if (drew) {
        if (whole) {
            // Letterbox bars black; the design area is filled by the pass.
            int lw = 0, lh = 0;
            SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
            if (lw != 0) {
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
                SDL_RenderClear(renderer_);
            }
            clip_ = screen;
            draw_pass(list, nullptr, build_base);
            stats_.whole = true;
        } else {
            for (const PixelRect& r : dirty_) {
                const SDL_Rect clip = to_sdl(r);
                SDL_RenderSetClipRect(renderer_, &clip);
                clip_ = r;
                draw_pass(list, &r);
            }
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
    }
    whole_ = false;
    last_width_ = list.screen_width;
    last_height_ = list.screen_height;
    last_clear_ = list.clear_color;
    std::swap(last_records_, records_);
    std::swap(last_infos_, infos_);
    std::swap(last_quads_, quads_);
    std::swap(last_reusable_, reusable_);
    text_.end_frame();
    drop_unused();
    return drew;
}

}  // namespace platform
