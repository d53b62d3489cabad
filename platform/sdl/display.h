#pragma once
// Where frames go: a resizable window whose renderer letterboxes the 1920 x 1080 design, or (headless) an
// offscreen surface of exactly the design size. A window without an accelerated renderer is composed in
// such a surface too (our blitter beats SDL's software renderer drawing every item scaled to the window) and
// each new frame is scaled onto the window once.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

class Display {
public:
    static constexpr int kLogicalWidth = 1920;
    static constexpr int kLogicalHeight = 1080;
    static constexpr int kMinWindowWidth = 480;
    static constexpr int kMinWindowHeight = 270;

    // A window of width x height (1280 x 720 by default, kept within the minimum and the screen), fullscreen
    // if asked; accelerated renderer, software when that fails. Throws std::runtime_error when neither works.
    static std::unique_ptr<Display> window(const std::string& title, int width = 1280, int height = 720, bool fullscreen = false);
    // An offscreen 1920 x 1080 target.
    static std::unique_ptr<Display> offscreen();

    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The window's renderer (letterboxing the design), or headless the offscreen one.
    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer frames are drawn with: the offscreen one where there is an offscreen surface.
    SDL_Renderer* draw_renderer() const { return compose_ ? compose_ : renderer_; }
    SDL_Window* sdl_window() const { return window_; }
    // The offscreen picture (headless, or a window composed in main memory), else null.
    SDL_Surface* target() const { return target_.get(); }
    bool headless() const { return window_ == nullptr; }
    bool accelerated() const { return accelerated_; }

    void present();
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
    int window_width() const;
    int window_height() const;

    // The last drawn frame at the output's resolution.
    SurfacePtr read_pixels() const;
    // Writes the last drawn frame as a PNG; false (with an error naming the file) when it cannot.
    bool save_png(const std::filesystem::path& file) const;

private:
    Display() = default;
    void compose_in_memory();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SurfacePtr target_;  // offscreen, or the composed window's picture
    SDL_Renderer* compose_ = nullptr;  // software renderer of target_ behind a window
    SDL_Texture* frame_ = nullptr;     // target_ on its way to the window
    bool accelerated_ = false;
    int windowed_w_ = kLogicalWidth, windowed_h_ = kLogicalHeight;
};

}  // namespace platform
