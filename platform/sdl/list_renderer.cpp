#include "platform/sdl/list_renderer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "platform/sdl/paths.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

namespace {

Uint8 to_byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color to_sdl(engine::Color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

}  // namespace

ListRenderer::ListRenderer(SDL_Renderer* renderer, float text_scale)
    : renderer_(renderer), text_scale_(text_scale), text_(renderer, kFontDir) {}

ListRenderer::~ListRenderer() {
    for (auto& [t, c] : textures_) SDL_DestroyTexture(c.texture);
}

SDL_Texture* ListRenderer::texture_for(const engine::Texture* t, std::uint64_t version) {
    if (!t || t->width() <= 0 || t->height() <= 0) return nullptr;
    Cached& c = textures_[t];
    const bool same_texture = c.texture && c.width == t->width() && c.height == t->height() && c.data == t->pixels().data();
    c.last_frame = frame_;
    if (same_texture && c.version == version) return c.texture;
    if (!same_texture) {
        if (c.texture) SDL_DestroyTexture(c.texture);
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, t->width(), t->height());
        if (!c.texture) {
            engine::Log::error("Cannot create a " + std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                               " texture: " + sdl_error());
            textures_.erase(t);
            return nullptr;
        }
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        c.width = t->width();
        c.height = t->height();
        c.data = t->pixels().data();
    }
    SDL_SetTextureScaleMode(c.texture, t->filter() == engine::FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    void* pixels = nullptr;
    int pitch = 0;
    const std::size_t row = static_cast<std::size_t>(t->width()) * 4;
    if (t->pixels().size() >= row * static_cast<std::size_t>(t->height()) && SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0) {
        // Engine rows run bottom-up, SDL's top-down.
        const std::uint8_t* src = t->pixels().data();
        auto* dst = static_cast<std::uint8_t*>(pixels);
        for (int y = 0; y < t->height(); ++y)
            std::memcpy(dst + static_cast<std::size_t>(y) * pitch, src + row * static_cast<std::size_t>(t->height() - 1 - y), row);
        SDL_UnlockTexture(c.texture);
        ++stats_.uploads;
    }
    c.version = version;
    return c.texture;
}

void ListRenderer::add_vertex(engine::Vec2 pos, engine::Vec2 uv, SDL_Color c) {
    vertices_.push_back(SDL_Vertex{SDL_FPoint{pos.x, pos.y}, c, SDL_FPoint{uv.x, uv.y}});
}

void ListRenderer::flush() {
    if (!indices_.empty()) {
        SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++stats_.batches;
        stats_.triangles += static_cast<int>(indices_.size() / 3);
    }
    vertices_.clear();
    indices_.clear();
}

void ListRenderer::draw_text(const engine::TextItem& t) {
    const float scale = text_scale_;
    const int wrap = t.wrap && t.rect.w > 0 ? static_cast<int>(t.rect.w * scale) : 0;
    TextImage img = text_.get(t.text, t.font, std::max(1, static_cast<int>(t.pixel_size * scale + 0.5f)), t.bold, wrap, t.alignment);
    if (!img.texture) return;
    const float w = img.width / scale, h = img.height / scale;
    const int a = static_cast<int>(t.alignment);
    const int column = a % 3, line = a / 3;
    SDL_FRect dst{t.rect.x, t.rect.y, w, h};
    if (column == 1) dst.x += (t.rect.w - w) * 0.5f;
    if (column == 2) dst.x += t.rect.w - w;
    if (line == 1) dst.y += (t.rect.h - h) * 0.5f;
    if (line == 2) dst.y += t.rect.h - h;
    const SDL_Color c = to_sdl(t.color);
    SDL_SetTextureColorMod(img.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(img.texture, c.a);
    SDL_RenderCopyF(renderer_, img.texture, nullptr, &dst);
    ++stats_.texts;
}

void ListRenderer::draw(const engine::RenderList& list) {
    stats_ = {};
    ++frame_;
    // Letterbox bars black, the design area in the camera's colour.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Color clear = to_sdl(list.clear_color);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);

    batch_texture_ = nullptr;
    for (const auto& item : list.items) {
        if (const auto* q = std::get_if<engine::QuadItem>(&item)) {
            SDL_Texture* tex = texture_for(q->texture, q->texture_version);
            if (q->texture && !tex) continue;
            if (tex != batch_texture_) {
                flush();
                batch_texture_ = tex;
            }
            const int base = static_cast<int>(vertices_.size());
            const SDL_Color c = to_sdl(q->color);
            for (int i = 0; i < 4; ++i) add_vertex(q->pos[i], q->uv[i], c);
            for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
        } else if (const auto* f = std::get_if<engine::FanItem>(&item)) {
            if (f->count < 3 || f->first + f->count > list.fan_positions.size()) continue;
            SDL_Texture* tex = texture_for(f->texture, f->texture_version);
            if (f->texture && !tex) continue;
            if (tex != batch_texture_) {
                flush();
                batch_texture_ = tex;
            }
            const int base = static_cast<int>(vertices_.size());
            const SDL_Color c = to_sdl(f->color);
            for (std::uint32_t i = 0; i < f->count; ++i) {
                const std::size_t k = f->first + i;
                add_vertex(list.fan_positions[k], k < list.fan_uvs.size() ? list.fan_uvs[k] : engine::Vec2{}, c);
            }
            for (std::uint32_t i = 1; i + 1 < f->count; ++i) {
                indices_.push_back(base);
                indices_.push_back(base + static_cast<int>(i));
                indices_.push_back(base + static_cast<int>(i) + 1);
            }
        } else if (const auto* t = std::get_if<engine::TextItem>(&item)) {
            flush();
            batch_texture_ = nullptr;
            draw_text(*t);
        }
    }
    flush();
    text_.end_frame();
    // Textures that were not drawn this frame are let go; they come back with a fresh upload.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.last_frame != frame_) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
