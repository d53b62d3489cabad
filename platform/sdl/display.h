#pragma once
// Where frames go: a resizable window that letterboxes the 1920 x 1080 design, or (headless) an offscreen
// surface of exactly the design size. A window is drawn by whichever costs least: a GPU renderer where
// there is one; else the frame is composed in such a surface by our blitter (which beats SDL's software
// renderer drawing every item scaled to the window) and only the rectangles that changed are scaled onto
// the window's own surface and shown. A software GPU (Mesa's llvmpipe and the like) counts as none: it
// costs more than either.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/dirty_region.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace platform {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

class BandPool;

// How a window is drawn. Auto: SDL's accelerated renderer when it runs on a GPU, else Compose.
enum class RendererChoice {
    Auto,
    Compose,      // our blitter in main memory, changed rectangles scaled onto the window's surface
    Software,     // SDL's software renderer drawing every item at the window's size
    Accelerated,  // SDL's accelerated renderer, whatever it runs on
};
// "auto", "compose", "software", "accelerated".
std::optional<RendererChoice> parse_renderer_choice(std::string_view name);
const char* to_string(RendererChoice c);
// Whether a renderer (SDL's name for it, and for OpenGL ones the driver's GL_RENDERER string) draws on the
// CPU: SDL's software renderer, Mesa's llvmpipe, softpipe, lavapipe, swrast, SwiftShader.
bool draws_in_software(std::string_view sdl_renderer, std::string_view gl_renderer);

class Display {
public:
    static constexpr int kLogicalWidth = 1920;
    static constexpr int kLogicalHeight = 1080;
    static constexpr int kMinWindowWidth = 480;
    static constexpr int kMinWindowHeight = 270;

    // A window of width x height (1280 x 720 by default, kept within the minimum and the screen), fullscreen
    // if asked, drawn as `choice` says; composed in memory when the renderer asked for cannot be had. Throws
    // std::runtime_error when nothing works.
    static std::unique_ptr<Display> window(const std::string& title, int width = 1280, int height = 720,
                                           bool fullscreen = false, RendererChoice choice = RendererChoice::Auto);
    // An offscreen 1920 x 1080 target.
    static std::unique_ptr<Display> offscreen();

    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The window's renderer (letterboxing the design), or headless the offscreen one. None for a window
    // composed in memory: its frames go to the window's surface.
    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer frames are drawn with: the offscreen one where there is an offscreen surface.
    SDL_Renderer* draw_renderer() const { return compose_ ? compose_ : renderer_; }
    SDL_Window* sdl_window() const { return window_; }
    // The offscreen picture (headless, or a window composed in main memory), else null.
    SDL_Surface* target() const { return target_.get(); }
    bool headless() const { return window_ == nullptr; }
    bool accelerated() const { return accelerated_; }
    // Which way frames are drawn, for people: "compose (SDL's opengl renderer is llvmpipe ...)".
    const std::string& renderer_name() const { return renderer_name_; }
    RendererChoice drawn_by() const { return drawn_by_; }

    // Shows the frame just drawn. `changed`: the design pixels it drew (null: all of them); a window
    // composed in memory scales and shows only those.
    void present(const engine::DirtyRegion* changed = nullptr);
    // F11 and Alt+Enter: fullscreen on the window's screen, or back to the window's own size.
    void toggle_fullscreen();
    void set_fullscreen(bool on);
    bool fullscreen() const;
    // The window's size the last time it was neither fullscreen, maximised nor minimised (what to open at
    // next time); note_resized() takes it after a resize.
    int windowed_width() const { return windowed_w_; }
    int windowed_height() const { return windowed_h_; }
    void note_resized();
    // The window carries its minimum size.
    bool has_minimum_size() const;

    // Scale at which sprites are rasterised: output pixels per design pixel, at least 1.
    float raster_scale() const;
    // Window coordinates to the design's logical pixels, top-left origin (as SDL gives them).
    engine::Vec2 window_to_logical(float x, float y) const;
    // A mouse event's coordinates to logical pixels: SDL's renderer has scaled them already, a window
    // composed in memory has none to do it.
    engine::Vec2 mouse_to_logical(float x, float y) const { return renderer_ ? engine::Vec2{x, y} : window_to_logical(x, y); }
    int window_width() const;
    int window_height() const;

    // The last drawn frame at the output's resolution.
    SurfacePtr read_pixels() const;
    // Writes the last drawn frame as a PNG; false (with an error naming the file) when it cannot.
    bool save_png(const std::filesystem::path& file) const;

    // The letterboxed design in a w x h output: where it lies.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };
    static Box letterbox(int w, int h);

private:
    Display();
    bool compose_in_memory();
    void present_composed(const engine::DirtyRegion* changed);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SurfacePtr target_;  // offscreen, or the composed window's picture
    SDL_Renderer* compose_ = nullptr;  // software renderer of target_ behind a window
    bool accelerated_ = false;
    int windowed_w_ = kLogicalWidth, windowed_h_ = kLogicalHeight;
    RendererChoice drawn_by_ = RendererChoice::Compose;
    std::string renderer_name_;
    // Composing: the window surface last shown into (another one, or another size, is filled whole), the
    // rectangles of a present (kept, so a present allocates nothing) and the threads that scale them.
    SDL_Surface* shown_ = nullptr;
    int shown_w_ = 0, shown_h_ = 0;
    std::vector<SDL_Rect> rects_;
    std::unique_ptr<BandPool> pool_;
};

}  // namespace platform
