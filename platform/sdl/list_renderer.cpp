#include "platform/sdl/list_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "platform/sdl/paths.h"
#include "platform/sdl/sdl_system.h"

namespace platform {

namespace {

Uint8 to_byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color to_sdl(engine::Color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

// Rows [y0, y0 + h) x [x0, x0 + w) of an engine texture, top row first, as ARGB8888 (what the offscreen
// target holds, so software blits convert nothing).
void copy_rows(const engine::Texture& t, int x0, int y0, int w, int h, void* dst, int pitch) {
    const std::size_t row = static_cast<std::size_t>(t.width()) * 4;
    const std::uint8_t* src = t.pixels().data();
    auto* out = static_cast<std::uint8_t*>(dst);
    for (int y = 0; y < h; ++y) {
        // Engine rows run bottom-up; image row y0 + y from the top is engine row height - 1 - (y0 + y).
        const std::size_t from = row * static_cast<std::size_t>(t.height() - 1 - (y0 + y)) + static_cast<std::size_t>(x0) * 4;
        SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_RGBA32, src + from, static_cast<int>(row), SDL_PIXELFORMAT_ARGB8888,
                          out + static_cast<std::size_t>(y) * pitch, pitch);
    }
}

bool all_opaque(const engine::Texture& t) {
    const auto& px = t.pixels();
    for (std::size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 255) return false;
    return true;
}

}  // namespace

ListRenderer::ListRenderer(SDL_Renderer* renderer, float text_scale)
    : renderer_(renderer), text_scale_(text_scale), text_(renderer, kFontDir) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

ListRenderer::~ListRenderer() {
    for (auto& [t, c] : textures_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : scaled_) SDL_DestroyTexture(c.texture);
}

ListRenderer::Cached* ListRenderer::texture_for(const engine::Texture* t, std::uint64_t version) {
    if (!t || t->width() <= 0 || t->height() <= 0) return nullptr;
    if (t->pixels().size() < static_cast<std::size_t>(t->width()) * t->height() * 4) return nullptr;
    Cached& c = textures_[t];
    // A texture freed and another made at the same address must not inherit the old picture.
    const bool same_texture = c.texture && c.width == t->width() && c.height == t->height() && c.data == t->pixels().data();
    c.last_frame = frame_;
    if (same_texture && c.version == version) return &c;
    if (!same_texture) {
        if (c.texture) SDL_DestroyTexture(c.texture);
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, t->width(), t->height());
        if (!c.texture) {
            engine::Log::error("Cannot create a " + std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                               " texture: " + sdl_error());
            textures_.erase(t);
            return nullptr;
        }
        c.width = t->width();
        c.height = t->height();
        c.data = t->pixels().data();
    }
    SDL_SetTextureScaleMode(c.texture, t->filter() == engine::FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0) {
        copy_rows(*t, 0, 0, t->width(), t->height(), pixels, pitch);
        SDL_UnlockTexture(c.texture);
        ++stats_.uploads;
    }
    c.opaque = all_opaque(*t);
    c.version = version;
    return &c;
}

SDL_Texture* ListRenderer::scaled_for(const engine::Texture& t, const Cached& c, const SDL_Rect& src, int w, int h, SDL_Color tint) {
    const std::uint32_t rgba = (static_cast<std::uint32_t>(tint.r) << 24) | (tint.g << 16) | (tint.b << 8) | tint.a;
    Cached& s = scaled_[ScaledKey{&t, src.x, src.y, src.w, src.h, w, h, rgba}];
    s.last_frame = frame_;
    if (s.texture && s.version == c.version && s.data == c.data) return s.texture;
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = nullptr;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (from && to) {
        copy_rows(t, src.x, src.y, src.w, src.h, from->pixels, from->pitch);
        const int rc = t.filter() == engine::FilterMode::Point ? SDL_SoftStretch(from, nullptr, to, nullptr)
                                                                : SDL_SoftStretchLinear(from, nullptr, to, nullptr);
        if (rc == 0 && rgba != 0xffffffffu) {
            auto* px = static_cast<std::uint32_t*>(to->pixels);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    std::uint32_t& p = px[static_cast<std::size_t>(y) * (to->pitch / 4) + x];
                    const std::uint32_t a = ((p >> 24) & 255) * tint.a / 255, r = ((p >> 16) & 255) * tint.r / 255,
                                        g = ((p >> 8) & 255) * tint.g / 255, b = (p & 255) * tint.b / 255;
                    p = (a << 24) | (r << 16) | (g << 8) | b;
                }
        }
        if (rc == 0) s.texture = SDL_CreateTextureFromSurface(renderer_, to);
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    s.version = c.version;
    s.data = c.data;
    s.opaque = c.opaque && tint.a == 255;
    ++stats_.rescaled;
    return s.texture;
}

void ListRenderer::add_vertex(engine::Vec2 pos, engine::Vec2 uv, SDL_Color c) {
    vertices_.push_back(SDL_Vertex{SDL_FPoint{pos.x, pos.y}, c, SDL_FPoint{uv.x, uv.y}});
}

void ListRenderer::flush() {
    if (!indices_.empty()) {
        if (batch_texture_) SDL_SetTextureBlendMode(batch_texture_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, batch_texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++stats_.batches;
        stats_.triangles += static_cast<int>(indices_.size() / 3);
    }
    vertices_.clear();
    indices_.clear();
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
    if (!tex) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &dst);
        return true;
    }
    const float du = t[1].x - t[0].x, dv = t[3].y - t[0].y;
    if (std::abs(du) < 1e-6f || std::abs(dv) < 1e-6f) return true;
    const float u0 = std::min(t[0].x, t[1].x), v0 = std::min(t[0].y, t[3].y);
    SDL_Rect src{static_cast<int>(std::lround(u0 * tex->width)), static_cast<int>(std::lround(v0 * tex->height)),
                 std::max(1, static_cast<int>(std::lround(std::abs(du) * tex->width))),
                 std::max(1, static_cast<int>(std::lround(std::abs(dv) * tex->height)))};
    src.w = std::min(src.w, tex->width - src.x);
    src.h = std::min(src.h, tex->height - src.y);
    if (src.w <= 0 || src.h <= 0) return true;
    int flip = SDL_FLIP_NONE;
    if ((w > 0) != (du > 0)) flip |= SDL_FLIP_HORIZONTAL;
    if ((h > 0) != (dv > 0)) flip |= SDL_FLIP_VERTICAL;

    SDL_Texture* draw = tex->texture;
    const SDL_Rect* from = &src;
    SDL_FRect to = dst;
    SDL_Color mod = c;
    bool opaque = tex->opaque && c.a == 255;
    if (software_) {
        // Blits that scale or tint are the software renderer's slowest paths: do that once, then copy 1:1.
        const SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                             static_cast<int>(std::lround(dst.x + dst.w)) - static_cast<int>(std::lround(dst.x)),
                             static_cast<int>(std::lround(dst.y + dst.h)) - static_cast<int>(std::lround(dst.y))};
        if (whole.w <= 0 || whole.h <= 0) return true;
        const bool tinted = c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255;
        if ((whole.w != src.w || whole.h != src.h || tinted) && static_cast<long>(whole.w) * whole.h <= 4096L * 4096L) {
            if (SDL_Texture* s = scaled_for(*q.texture, *tex, src, whole.w, whole.h, c)) {
                draw = s;
                from = nullptr;
                mod = {255, 255, 255, 255};
            }
        }
        to = {static_cast<float>(whole.x), static_cast<float>(whole.y), static_cast<float>(whole.w), static_cast<float>(whole.h)};
    }
    SDL_SetTextureBlendMode(draw, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(draw, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(draw, mod.a);
    // The plain copy has the software renderer's fast blit; a flipped one goes through its rotation code.
    if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, draw, from, &to);
    else SDL_RenderCopyExF(renderer_, draw, from, &to, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return true;
}

void ListRenderer::draw_text(const engine::TextItem& t) {
    const float scale = text_scale_;
    const int wrap = t.wrap && t.rect.w > 0 ? static_cast<int>(t.rect.w * scale) : 0;
    const SDL_Color c = to_sdl(t.color);
    if (c.a == 0) return;
    TextImage img = text_.get(t.text, t.font, std::max(1, static_cast<int>(t.pixel_size * scale + 0.5f)), t.bold, wrap,
                              t.alignment, c);
    if (!img.texture) return;
    const float w = img.width / scale, h = img.height / scale;
    const int a = static_cast<int>(t.alignment);
    const int column = a % 3, line = a / 3;
    SDL_FRect dst{t.rect.x, t.rect.y, w, h};
    if (column == 1) dst.x += (t.rect.w - w) * 0.5f;
    if (column == 2) dst.x += t.rect.w - w;
    if (line == 1) dst.y += (t.rect.h - h) * 0.5f;
    if (line == 2) dst.y += t.rect.h - h;
    if (software_ && scale == 1.0f) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    SDL_SetTextureAlphaMod(img.texture, c.a);
    SDL_RenderCopyF(renderer_, img.texture, nullptr, &dst);
    ++stats_.texts;
}

void ListRenderer::drop_unused() {
    // Textures that were not drawn this frame are let go; they come back with a fresh upload.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.last_frame != frame_) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.last_frame + 30 < frame_) {
            SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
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

void ListRenderer::draw(const engine::RenderList& list) {
    stats_ = {};
    ++frame_;
    // Letterbox bars black, the design area in the camera's colour.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Color clear = to_sdl(list.clear_color);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    batch_texture_ = nullptr;
    for (const auto& item : list.items) {
        if (const auto* q = std::get_if<engine::QuadItem>(&item)) {
            Cached* tex = texture_for(q->texture, q->texture_version);
            if (q->texture && !tex) continue;
            if (draw_upright(*q, tex)) continue;
            use_batch_texture(tex ? tex->texture : nullptr);
            const int base = static_cast<int>(vertices_.size());
            const SDL_Color c = to_sdl(q->color);
            for (int i = 0; i < 4; ++i) add_vertex(q->pos[i], q->uv[i], c);
            for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
        } else if (const auto* f = std::get_if<engine::FanItem>(&item)) {
            if (f->count < 3 || f->first + f->count > list.fan_positions.size()) continue;
            Cached* tex = texture_for(f->texture, f->texture_version);
            if (f->texture && !tex) continue;
            use_batch_texture(tex ? tex->texture : nullptr);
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
    drop_unused();
}

}  // namespace platform
