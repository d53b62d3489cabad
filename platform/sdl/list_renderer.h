#pragma once
// Draws a frame's RenderList with SDL_RenderGeometry: quads and fans in batches per texture, text through
// the text cache. Engine textures become streaming SDL textures, uploaded again whenever their version
// changes (mask painting does that every frame).
#include <cstdint>
#include <memory>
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
        int batches = 0;
        int triangles = 0;
        int texts = 0;
        int uploads = 0;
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
        std::uint64_t last_frame = 0;
    };

    SDL_Texture* texture_for(const engine::Texture* t, std::uint64_t version);
    void add_vertex(engine::Vec2 pos, engine::Vec2 uv, SDL_Color c);
    void flush();
    void draw_text(const engine::TextItem& t);

    SDL_Renderer* renderer_;
    float text_scale_;
    TextCache text_;
    std::unordered_map<const engine::Texture*, Cached> textures_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batch_texture_ = nullptr;
    std::uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace platform
