/*
 * Opens the game's output, picks how frames reach it, and shows, measures and saves them. Opening
 * tries an accelerated renderer, composing in memory and SDL's software renderer in turn, as the
 * choice allows. With a renderer on the window, SDL letterboxes and presents; when composing,
 * renderer_ stays null, frames are drawn into target_ through compose_, and present scales them
 * onto the window's surface with the band pool. Which of window_, renderer_ and target_ are set
 * decides the path in most methods, so that combination must stay consistent.
 */
#include "platform/sdl/display.h"

#include <SDL.h>
#include <SDL_image.h>

#ifdef __EMSCRIPTEN__
#define MENDERY_IN_PAGE true
#else
#define MENDERY_IN_PAGE false
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/core/log.h"
#include "platform/sdl/band_pool.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/soft_blit.h"

namespace platform {

void SurfaceFree::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

namespace {

constexpr unsigned kGlRenderer = 0x1F01;

std::string lowercase(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The GL_RENDERER string of the context SDL's OpenGL renderer made current.
std::string gl_renderer_string() {
    using GetString = const unsigned char* (*)(unsigned);
    // When the function cannot be found the result is an empty string, which draws_in_software
    // takes as no sign of a CPU renderer.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = get ? get(kGlRenderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

SDL_Window* open_window(const std::string& title, int width, int height) {
    // Hidden until it is known how it will be drawn: a window that held a GL context is made again.
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w) throw std::runtime_error("Cannot open a window: " + sdl_error());
    // Below this the letterboxed design is too small to play (and a zero-sized window has no pixels at all).
    SDL_SetWindowMinimumSize(w, Display::kMinWindowWidth, Display::kMinWindowHeight);
    return w;
}

}  // namespace

// Compares with to_string's own names, so the two stay inverse to each other. The match is exact
// and case-sensitive; a new choice needs an entry in this list and in the switch below.
std::optional<RendererChoice> parse_renderer_choice(std::string_view name) {
    for (RendererChoice c : {RendererChoice::Auto, RendererChoice::Compose, RendererChoice::Software, RendererChoice::Accelerated})
        if (name == to_string(c)) return c;
    return std::nullopt;
}

const char* to_string(RendererChoice c) {
    switch (c) {
    case RendererChoice::Auto: return "auto";
    case RendererChoice::Compose: return "compose";
    case RendererChoice::Software: return "software";
    case RendererChoice::Accelerated: return "accelerated";
    }
    return "auto";
}

bool draws_in_software(std::string_view sdl_renderer, std::string_view gl_renderer) {
    if (lowercase(sdl_renderer) == "software") return true;
    const std::string gl = lowercase(gl_renderer);
    // Searched for as substrings, because a driver's string usually carries more than the name,
    // such as a version in brackets.
    for (const char* cpu : {"llvmpipe", "softpipe", "lavapipe", "swrast", "software rasterizer", "swiftshader"})
        if (gl.find(cpu) != std::string::npos) return true;
    return false;
}

Display::Display() = default;

// The smaller of the two ratios makes the whole design fit, and the leftover is split between both
// sides. For 2400 x 1080 the ratios are 1.25 and 1, so the box is 1920 x 1080 at x = 240, y = 0.
// The sides are at least 1, which keeps window_to_logical from dividing by zero.
Display::Box Display::letterbox(int w, int h) {
    // As SDL's logical size places it.
    const float scale = std::min(static_cast<float>(w) / kLogicalWidth, static_cast<float>(h) / kLogicalHeight);
    Box b;
    b.w = std::max(1, static_cast<int>(std::floor(kLogicalWidth * scale)));
    b.h = std::max(1, static_cast<int>(std::floor(kLogicalHeight * scale)));
    b.x = (w - b.w) / 2;
    b.y = (h - b.h) / 2;
    return b;
}

std::unique_ptr<Display> Display::window(const std::string& title, int width, int height, bool fullscreen,
                                         RendererChoice choice) {
    std::unique_ptr<Display> d(new Display());
    // Never larger than the screen it opens on (a size kept from a bigger monitor).
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    // Applied after the screen's limit, so on a screen smaller than the minimum the minimum wins.
    width = std::max(width, kMinWindowWidth);
    height = std::max(height, kMinWindowHeight);
    d->windowed_w_ = width;
    d->windowed_h_ = height;
    constexpr bool in_page = MENDERY_IN_PAGE;
    // The page's canvas has no surface of its own to compose onto: WebGL it is, else SDL's software renderer.
    if (in_page && choice != RendererChoice::Software) choice = RendererChoice::Accelerated;
    d->window_ = open_window(title, width, height);
    // Setting the logical size makes SDL do the letterboxing and lets callers draw in design
    // pixels. On failure renderer_ stays null, which is what the later fallbacks test.
    auto make_renderer = [&](Uint32 flags) {
        d->renderer_ = SDL_CreateRenderer(d->window_, -1, flags);
        if (!d->renderer_) return false;
        SDL_RenderSetLogicalSize(d->renderer_, kLogicalWidth, kLogicalHeight);
        SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
        return true;
    };
    std::string why;
    if (choice == RendererChoice::Auto || choice == RendererChoice::Accelerated) {
        if (make_renderer(SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(d->renderer_, &info);
            const std::string name = info.name ? info.name : "";
            // A prefix test, so "opengles2" counts as well as "opengl". Other renderers have no
            // current GL context to ask, and their string stays empty.
            const std::string gl = name.rfind("opengl", 0) == 0 ? gl_renderer_string() : "";
            const std::string what = "SDL's " + name + " renderer" + (gl.empty() ? "" : " on " + gl);
            // Only Auto turns down a GPU emulated on the CPU; an explicit Accelerated keeps
            // whatever it got.
            if (choice == RendererChoice::Accelerated || !draws_in_software(name, gl)) {
                d->accelerated_ = true;
                d->drawn_by_ = RendererChoice::Accelerated;
                d->renderer_name_ = "accelerated (" + what + ")";
            } else {
                // A GPU emulated on the CPU costs more than our own compositor.
                why = what + " draws in software";
                SDL_DestroyRenderer(d->renderer_);
                // Cleared so that the branches below see that no renderer was chosen, and so that
                // the destructor does not destroy it twice.
                d->renderer_ = nullptr;
                SDL_DestroyWindow(d->window_);
                d->window_ = open_window(title, width, height);
            }
        } else {
            why = "no accelerated renderer: " + sdl_error();
            if (choice == RendererChoice::Accelerated) engine::Log::warning("No accelerated renderer (" + sdl_error() + "); composing in memory");
        }
    }
    // Reached with Compose, and with Auto or Accelerated when no renderer was kept. The reason
    // gathered in why then becomes part of the renderer's name.
    if (!d->renderer_ && choice != RendererChoice::Software && !in_page) {
        if (d->compose_in_memory()) d->renderer_name_ = "compose" + (why.empty() ? std::string() : " (" + why + ")");
    }
    // The last resort, and the direct path for Software. If this throws, d's destructor still
    // closes the window.
    if (!d->renderer_ && !d->compose_) {
        if (choice != RendererChoice::Software) engine::Log::warning("Drawing with SDL's software renderer");
        if (!make_renderer(SDL_RENDERER_SOFTWARE)) throw std::runtime_error("Cannot create a renderer: " + sdl_error());
        d->drawn_by_ = RendererChoice::Software;
        d->renderer_name_ = "software (SDL's software renderer)";
    }
    // Again once the renderer is made: making a GL renderer recreates an X window that lacked GL, and the
    // new one carries no minimum in its size hints.
    SDL_SetWindowMinimumSize(d->window_, kMinWindowWidth, kMinWindowHeight);
    SDL_ShowWindow(d->window_);
    if (fullscreen) d->set_fullscreen(true);
    return d;
}

std::unique_ptr<Display> Display::offscreen() {
    std::unique_ptr<Display> d(new Display());
    d->target_.reset(SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!d->target_) throw std::runtime_error("Cannot create the offscreen surface: " + sdl_error());
    // Kept in renderer_ rather than compose_, so headless drawing goes through the same accessor
    // as a window's renderer. The surface already has the design's size, so no logical size is
    // needed.
    d->renderer_ = SDL_CreateSoftwareRenderer(d->target_.get());
    if (!d->renderer_) throw std::runtime_error("Cannot create the software renderer: " + sdl_error());
    SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    d->drawn_by_ = RendererChoice::Compose;
    d->renderer_name_ = "offscreen";
    return d;
}

bool Display::compose_in_memory() {
    // Straight to the window system: SDL would otherwise put the window's surface on a renderer of its own
    // and upload all of it on every update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    // present_composed writes whole 32-bit words into these pixels without converting them, so the
    // red, green and blue masks must match those of target_. Alpha is not compared, so a format
    // with an unused top byte passes too.
    if (!ws || ws->format->BytesPerPixel != 4 || ws->format->Rmask != 0xff0000u || ws->format->Gmask != 0xff00u ||
        ws->format->Bmask != 0xffu) {
        engine::Log::warning("Cannot compose frames in memory (" +
                             (ws ? std::string("the window's pixels are ") + SDL_GetPixelFormatName(ws->format->format) : sdl_error()) + ")");
        return false;
    }
    target_.reset(SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (target_) compose_ = SDL_CreateSoftwareRenderer(target_.get());
    if (!compose_) {
        engine::Log::warning("Cannot compose frames in memory (" + sdl_error() + ")");
        // A leftover target_ would make read_pixels copy from a picture nobody draws into.
        target_.reset();
        return false;
    }
    SDL_SetRenderDrawBlendMode(compose_, SDL_BLENDMODE_BLEND);
    rects_.reserve(engine::DirtyRegion::kCapacity + 1);
    // present_composed uses the pool without a null test. It is reached only for a window without
    // a renderer, which window() returns only after this function has succeeded.
    pool_ = std::make_unique<BandPool>();
    drawn_by_ = RendererChoice::Compose;
    return true;
}

// Renderers go before the window and the surface they draw to; target_ is a member and is released
// after this body has run.
Display::~Display() {
    if (compose_) SDL_DestroyRenderer(compose_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Headless there is nothing to show. With a renderer on the window the whole frame is presented
// and the changed region is ignored.
void Display::present(const engine::DirtyRegion* changed) {
    if (!window_) return;
    if (!renderer_) {
        present_composed(changed);
        return;
    }
    SDL_RenderPresent(renderer_);
}

namespace {

// One present's scaling, in bands; handed to the pool by a single pointer, so the job needs no allocation.
struct Scaling {
    soft::Target out;
    soft::Source in;
    Display::Box box;
    engine::PixelRect part;
    int bands = 1;
    void band(int b) const {
        // Each band ends where the next begins, so no row is skipped or scaled twice: 10 rows in 3
        // bands give 0-3, 3-6 and 6-10. The product is taken in 64 bits so that it cannot
        // overflow.
        const int y0 = part.y + static_cast<int>(static_cast<long long>(part.h) * b / bands);
        const int y1 = part.y + static_cast<int>(static_cast<long long>(part.h) * (b + 1) / bands);
        const engine::PixelRect rows{part.x, y0, part.w, y1 - y0};
        const engine::PixelRect all{0, 0, in.width, in.height};
        // At exactly the design's size the pixels are copied unscaled. Otherwise the centre and
        // size passed are those of the whole box, not of the band, so all bands share one mapping
        // and only the rows differ.
        if (box.w == in.width && box.h == in.height)
            soft::copy(out, rows, in, all, box.x, box.y, {}, 255, false);
        else
            soft::rotated(out, rows, in, all, static_cast<float>(box.x) + 0.5f * static_cast<float>(box.w),
                          static_cast<float>(box.y) + 0.5f * static_cast<float>(box.h), static_cast<float>(box.w),
                          static_cast<float>(box.h), 0, {}, 255, true, false);
    }
};

}  // namespace

// Scales the picture in target_ onto the window's surface and shows the touched rectangles. The
// surface is fetched anew each time because SDL replaces it after a resize, which leaves the old
// pointer unusable.
void Display::present_composed(const engine::DirtyRegion* changed) {
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return;
    // The size is compared as well as the pointer, since a new surface may be allocated at the
    // address of the old one.
    const bool fresh = ws != shown_ || ws->w != shown_w_ || ws->h != shown_h_;
    if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
    Scaling job;
    // SDL gives the pitch in bytes; divided by 4 it is the row stride in pixels, which can exceed
    // the width.
    job.out = {static_cast<std::uint32_t*>(ws->pixels), ws->w, ws->h, ws->pitch / 4};
    job.in = {static_cast<const std::uint32_t*>(target_->pixels), target_->w, target_->h, target_->pitch / 4, false};
    job.box = letterbox(ws->w, ws->h);
    const engine::PixelRect inside{job.box.x, job.box.y, job.box.w, job.box.h};
    // Holds only the address of job, so each run sees the part and band count that scale sets just
    // before it.
    const std::function<void(int)> band = [p = &job](int b) { p->band(b); };
    auto scale = [&](const engine::PixelRect& part) {
        // Below a few rows' worth, waking the helpers costs more than they save.
        constexpr long long kBandPixels = 64 * 1024;
        job.part = part;
        // A full 1920 x 1080 part is 2,073,600 pixels, or 31 shares, capped at 16 with 8 threads;
        // 300 x 200 rounds down to 0 and is raised to 1, which runs on the caller alone. Allowing
        // two bands per thread lets one that finishes early take another.
        job.bands = static_cast<int>(std::clamp<long long>(part.area() / kBandPixels, 1, 2 * pool_->width()));
        pool_->run(job.bands, band);
    };
    rects_.clear();
    if (fresh || !changed) {
        // Bars black, the design scaled whole.
        soft::fill(job.out, {0, 0, ws->w, ws->h}, {0, 0, ws->w, ws->h}, 0xff000000u, false);
        scale(inside);
        rects_.push_back({0, 0, ws->w, ws->h});
    } else {
        const double kx = static_cast<double>(job.box.w) / kLogicalWidth, ky = static_cast<double>(job.box.h) / kLogicalHeight;
        for (const engine::PixelRect& r : *changed) {
            // Bilinear sampling reads a design pixel past each side of what changed.
            const int x0 = job.box.x + static_cast<int>(std::floor((r.x - 1) * kx)) - 1;
            const int y0 = job.box.y + static_cast<int>(std::floor((r.y - 1) * ky)) - 1;
            const int x1 = job.box.x + static_cast<int>(std::ceil((r.right() + 1) * kx)) + 1;
            const int y1 = job.box.y + static_cast<int>(std::ceil((r.bottom() + 1) * ky)) + 1;
            // Clipping to the box keeps the widened rectangle off the bars, which are painted only
            // on a fresh surface.
            const engine::PixelRect part = engine::intersection({x0, y0, x1 - x0, y1 - y0}, inside);
            if (part.empty()) continue;
            scale(part);
            rects_.push_back({part.x, part.y, part.w, part.h});
        }
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    // Recorded only once the surface has been filled; the early returns above leave these alone,
    // so a new surface still counts as fresh next time.
    shown_ = ws;
    shown_w_ = ws->w;
    shown_h_ = ws->h;
}

void Display::toggle_fullscreen() { set_fullscreen(!fullscreen()); }

void Display::set_fullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    // Has to precede the switch, because note_resized ignores a window that is already fullscreen.
    if (on) note_resized();  // the size to come back to
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::warning("Cannot switch fullscreen: " + sdl_error());
        return;
    }
    // Back at the size it had, whether or not the driver remembers it.
    if (!on) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
}

// SDL's desktop flag includes the plain fullscreen bit, so this is true for either kind of
// fullscreen.
bool Display::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Display::note_resized() {
    if (!window_) return;
    // Only a plain window's size is the player's choice.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A size below the minimum is ignored and the last good one is kept.
    if (w >= kMinWindowWidth && h >= kMinWindowHeight) {
        windowed_w_ = w;
        windowed_h_ = h;
    }
}

bool Display::has_minimum_size() const {
    if (!window_) return false;
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window_, &w, &h);
    return w == kMinWindowWidth && h == kMinWindowHeight;
}

float Display::raster_scale() const {
    if (compose_ || !renderer_) return 1.0f;  // composed at the design size
    int w = kLogicalWidth, h = kLogicalHeight;
    // Asks for output pixels rather than window units, which differ on a high-density screen. An
    // output of 2560 x 1440 gives 1.33, 1280 x 720 is raised to 1, and 5120 x 2880 is held at 2.
    if (window_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    const float s = std::min(static_cast<float>(w) / kLogicalWidth, static_cast<float>(h) / kLogicalHeight);
    return std::clamp(s, 1.0f, 2.0f);
}

engine::Vec2 Display::window_to_logical(float x, float y) const {
    if (!window_) return {x, y};
    if (!renderer_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // Undoes the letterbox in window units, the units x and y come in. In a 1280 x 800 window
        // the box is 1280 x 720 at y = 40, so (640, 400) maps to 640 * 1920 / 1280 = 960 and 360 *
        // 1080 / 720 = 540. Points on the bars fall outside the design's range.
        const Box b = letterbox(w, h);
        return {(x - static_cast<float>(b.x)) * kLogicalWidth / static_cast<float>(b.w),
                (y - static_cast<float>(b.y)) * kLogicalHeight / static_cast<float>(b.h)};
    }
    float lx = x, ly = y;
    // SDL takes whole window coordinates here, so fractions of the input are dropped.
    SDL_RenderWindowToLogical(renderer_, static_cast<int>(x), static_cast<int>(y), &lx, &ly);
    return {lx, ly};
}

int Display::window_width() const {
    // Without a window these defaults stand, so headless code sees the design's size;
    // window_height does the same.
    int w = kLogicalWidth, h = kLogicalHeight;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Display::window_height() const {
    int w = kLogicalWidth, h = kLogicalHeight;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return h;
}

SurfacePtr Display::read_pixels() const {
    int w = kLogicalWidth, h = kLogicalHeight;
    // A composed window has no renderer_, so its copy keeps the design's size whatever the window
    // measures, matching target_.
    if (window_ && renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    // Covers headless and composed displays. target_ outlives a present, so here the picture can
    // be read before or after it.
    if (target_) {
        SDL_BlitSurface(target_.get(), nullptr, s.get(), nullptr);
        return s;
    }
    // The whole output, letterbox bars included; the frame must not have been presented yet.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, 1, 1);
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
    // Restored before the result is looked at, so a failed read also leaves the renderer
    // letterboxing.
    SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
    if (rc != 0) {
        engine::Log::error("Cannot read the frame back: " + sdl_error());
        return nullptr;
    }
    return s;
}

bool Display::save_png(const std::filesystem::path& file) const {
    SurfacePtr s = read_pixels();
    if (!s) {
        engine::Log::error("Cannot take a screenshot for " + file.string() + ": " + sdl_error());
        return false;
    }
    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, opening the file fails and is
    // reported below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The file is closed here, so that a write that fails only when the data reaches the disk (a full one)
    // is an error too.
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "wb");
    // The 0 tells SDL_image not to close the stream, which leaves that to the next line.
    const bool written = rw && IMG_SavePNG_RW(s.get(), rw, 0) == 0;
    // Tested apart from written, so the stream is closed after a failed write too; when it never
    // opened, both are false.
    const bool closed = rw && SDL_RWclose(rw) == 0;
    if (!written || !closed) {
        engine::Log::error("Cannot write the screenshot " + file.string() + ": " + sdl_error());
        return false;
    }
    return true;
}

}  // namespace platform

