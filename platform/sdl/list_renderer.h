#pragma once
// Draws a frame's RenderList. Turned quads and fans go to SDL_RenderGeometry in batches per texture; upright
// quads are plain copies (flipped when the item says so), which every renderer does well and the software
// renderer does far faster than triangles. Engine textures become streaming SDL textures, uploaded again
// whenever their version changes (mask painting does that every frame). On the software renderer an
// upright picture drawn at another size or tinted is scaled and tinted once and kept (its blits with
// scaling or colour modulation are many times slower than plain ones), and opaque pictures skip blending.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/render/render_list.h"
#include "platform/sdl/text_cache.h"

namespace engine {
class Texture;
}

namespace platform {

class ListRenderer {
public:
    // text_scale: output pixels per logical pixel, so labels are rendered sharp on large outputs.
    ListRenderer(SDL_Renderer* renderer, float text_scale = 1.0f);
    ~ListRenderer();
    ListRenderer(const ListRenderer&) = delete;
    ListRenderer& operator=(const ListRenderer&) = delete;

    void draw(const engine::RenderList& list);

    // Counters of the last draw.
    struct Stats {
        int batches = 0;    // geometry batches and copies
        int triangles = 0;
        int texts = 0;
        int uploads = 0;    // engine textures uploaded
        int rescaled = 0;   // software copies scaled anew
    };
    const Stats& stats() const { return stats_; }
    std::size_t cached_textures() const { return textures_.size(); }
    TextCache& text() { return text_; }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        const std::uint8_t* data = nullptr;  // the buffer it was filled from
        bool opaque = false;
        std::uint64_t last_frame = 0;
    };
    // src x y w h, dst w h, colour (RGBA)
    using ScaledKey = std::tuple<const engine::Texture*, int, int, int, int, int, int, std::uint32_t>;

    Cached* texture_for(const engine::Texture* t, std::uint64_t version);
    void use_batch_texture(SDL_Texture* sdl);
    SDL_Texture* scaled_for(const engine::Texture& t, const Cached& c, const SDL_Rect& src, int w, int h, SDL_Color tint);
    bool draw_upright(const engine::QuadItem& q, Cached* tex);
    void add_vertex(engine::Vec2 pos, engine::Vec2 uv, SDL_Color c);
    void flush();
    void draw_text(const engine::TextItem& t);
    void drop_unused();

    SDL_Renderer* renderer_;
    float text_scale_;
    bool software_ = false;
    TextCache text_;
    std::unordered_map<const engine::Texture*, Cached> textures_;
    std::map<ScaledKey, Cached> scaled_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batch_texture_ = nullptr;
    std::uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace platform
