#include "platform/sdl/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

void SurfaceFree::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

std::unique_ptr<Display> Display::window(const std::string& title, int width, int height, bool fullscreen) {
    std::unique_ptr<Display> d(new Display());
    // Never larger than the screen it opens on (a size kept from a bigger monitor).
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    width = std::max(width, kMinWindowWidth);
    height = std::max(height, kMinWindowHeight);
    d->windowed_w_ = width;
    d->windowed_h_ = height;
    d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!d->window_) throw std::runtime_error("Cannot open a window: " + sdl_error());
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    d->accelerated_ = d->renderer_ != nullptr;
    if (!d->renderer_) {
        engine::Log::warning("No accelerated renderer (" + sdl_error() + "); drawing in software");
        d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!d->renderer_) throw std::runtime_error("Cannot create a renderer: " + sdl_error());
    // Below this the letterboxed design is too small to play (and a zero-sized window has no pixels at all).
    // Set once the renderer is made: making a GL renderer recreates an X window that lacked GL, and the new
    // one carries no minimum in its size hints.
    SDL_SetWindowMinimumSize(d->window_, kMinWindowWidth, kMinWindowHeight);
    if (fullscreen) d->set_fullscreen(true);
    SDL_RenderSetLogicalSize(d->renderer_, kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    if (!d->accelerated_) d->compose_in_memory();
    return d;
}

std::unique_ptr<Display> Display::offscreen() {
    std::unique_ptr<Display> d(new Display());
    d->target_.reset(SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!d->target_) throw std::runtime_error("Cannot create the offscreen surface: " + sdl_error());
    d->renderer_ = SDL_CreateSoftwareRenderer(d->target_.get());
    if (!d->renderer_) throw std::runtime_error("Cannot create the software renderer: " + sdl_error());
    SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    return d;
}

void Display::compose_in_memory() {
    target_.reset(SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, kLogicalHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (target_) compose_ = SDL_CreateSoftwareRenderer(target_.get());
    if (compose_) frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kLogicalWidth, kLogicalHeight);
    if (!frame_) {
        // Drawn by the window's renderer as it is, then.
        engine::Log::warning("Cannot compose frames in memory (" + sdl_error() + "); SDL draws them");
        if (compose_) SDL_DestroyRenderer(compose_);
        compose_ = nullptr;
        target_.reset();
        return;
    }
    SDL_SetRenderDrawBlendMode(compose_, SDL_BLENDMODE_BLEND);
}

Display::~Display() {
    if (frame_) SDL_DestroyTexture(frame_);
    if (compose_) SDL_DestroyRenderer(compose_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void Display::present() {
    if (!window_) return;
    if (frame_) {
        // The composed frame, scaled into the letterbox.
        SDL_UpdateTexture(frame_, nullptr, target_->pixels, target_->pitch);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
}

void Display::toggle_fullscreen() { set_fullscreen(!fullscreen()); }

void Display::set_fullscreen(bool on) {
    if (!window_ || on == fullscreen()) return;
    if (on) note_resized();  // the size to come back to
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::warning("Cannot switch fullscreen: " + sdl_error());
        return;
    }
    // Back at the size it had, whether or not the driver remembers it.
    if (!on) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
}

bool Display::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Display::note_resized() {
    if (!window_) return;
    // Only a plain window's size is the player's choice.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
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
    if (compose_) return 1.0f;  // composed at the design size
    int w = kLogicalWidth, h = kLogicalHeight;
    if (window_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    const float s = std::min(static_cast<float>(w) / kLogicalWidth, static_cast<float>(h) / kLogicalHeight);
    return std::clamp(s, 1.0f, 2.0f);
}

engine::Vec2 Display::window_to_logical(float x, float y) const {
    if (!window_) return {x, y};
    float lx = x, ly = y;
    SDL_RenderWindowToLogical(renderer_, static_cast<int>(x), static_cast<int>(y), &lx, &ly);
    return {lx, ly};
}

int Display::window_width() const {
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
    if (window_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    if (target_) {
        SDL_BlitSurface(target_.get(), nullptr, s.get(), nullptr);
        return s;
    }
    // The whole output, letterbox bars included; the frame must not have been presented yet.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetScale(renderer_, 1, 1);
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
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
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The file is closed here, so that a write that fails only when the data reaches the disk (a full one)
    // is an error too.
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "wb");
    const bool written = rw && IMG_SavePNG_RW(s.get(), rw, 0) == 0;
    const bool closed = rw && SDL_RWclose(rw) == 0;
    if (!written || !closed) {
        engine::Log::error("Cannot write the screenshot " + file.string() + ": " + sdl_error());
        return false;
    }
    return true;
}

}  // namespace platform

