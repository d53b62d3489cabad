#pragma once
// Draws a frame's RenderList, and only what changed since the last one. Every item gets a short record (a
// hash of what decides its pixels and its extent on screen); a frame whose records match the last frame's
// draws nothing and the last picture stands, and a frame where some changed draws again only the areas
// those items left or reached, clipped to them. Outputs that do not keep their picture between frames (GPU
// back buffers) are drawn whole whenever anything changed.
//
// Upright quads are plain copies and turned rectangles rotated copies, which every renderer does well and
// the software renderer far faster than triangles; other shapes and fans go to SDL_RenderGeometry in batches
// per texture. On the software renderer a picture drawn at another size or tinted is scaled and tinted once
// and kept (its blits with scaling or colour modulation are many times slower than plain ones), and opaque
// pictures skip blending.
//
// Engine textures become SDL textures, or, drawing into the target ourselves, the renderer's own ARGB copies
// (an SDL texture is made from one only when SDL has to draw it). The pictures a frame shows for the first
// time are read back from the art cache side by side on the band threads; a frame bringing in many of them
// lets go of the ones it no longer shows first. One that changes after its first upload (a mask being
// rubbed) is kept in the engine's own byte order, so an upload is a copy of the rows that changed, and only
// the rectangles its owner reported (Texture::apply(region)) are copied; drawing into the target ourselves,
// one shown as it is written (a mask) is read in place and nothing is copied. A texture whose pixels can be
// read again lets its main-memory copy go once uploaded. Scaled copies and labels no longer drawn are kept
// within a memory budget; a large copy is made on the band threads.
//
// Given the software renderer's target surface, the renderer fills and copies into it with its own blitter
// (soft_blit), and leaves SDL only the shapes that are not rectangles. A large area is drawn in horizontal
// bands on a few threads, each band running the whole list clipped to its rows, so the picture is the same.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/render/dirty_region.h"
#include "engine/render/render_list.h"
#include "platform/sdl/band_pool.h"
#include "platform/sdl/frame_diff.h"
#include "platform/sdl/soft_blit.h"
#include "platform/sdl/text_cache.h"

namespace engine {
class Texture;
}

namespace platform {

class ListRenderer {
public:
    // text_scale: output pixels per logical pixel, so labels are rendered sharp on large outputs. target: the
    // surface a software renderer draws into, to be drawn into directly.
    // band_threads: threads drawing the bands (the caller's included), negative for one per usable core.
    ListRenderer(SDL_Renderer* renderer, float text_scale = 1.0f, SDL_Surface* target = nullptr, int band_threads = -1);
    ~ListRenderer();
    ListRenderer(const ListRenderer&) = delete;
    ListRenderer& operator=(const ListRenderer&) = delete;

    // Brings the output up to date with `list`; false when nothing had changed and nothing was drawn.
    bool draw(const engine::RenderList& list);
    // The output lost its picture (resized, exposed, a new target): the next draw draws everything.
    void invalidate() { whole_ = true; }

    // Counters of the last draw.
    struct Stats {
        int batches = 0;    // geometry batches and copies
        int triangles = 0;
        int texts = 0;
        int uploads = 0;    // engine textures uploaded (wholly or in part)
        long long uploaded_bytes = 0;
        int rescaled = 0;   // software copies scaled anew (wholly or in part)
        int scaled_direct = 0;  // items whose size keeps changing, scaled straight into the picture
        int rotated = 0;    // rotated copies
        long long redrawn_pixels = 0;  // area drawn again (0: the last picture stood)
        bool whole = false;            // everything was drawn
        std::size_t base_items = 0;    // items copied from the composed bottom of the picture instead
    };
    const Stats& stats() const { return stats_; }
    // The screen rectangles the last draw drew (the whole screen when it drew everything).
    const engine::DirtyRegion& drawn() const { return dirty_; }
    std::size_t cached_textures() const { return textures_.size(); }
    TextCache& text() { return text_; }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        std::uint64_t id = 0;  // of the engine texture it was filled from
        bool opaque = false;
        bool uniform = false;  // every pixel the same colour (a dim): drawn as a fill
        std::uint32_t colour = 0;  // that colour, ARGB
        bool dynamic = false;  // in the engine's byte order, updated in place
        bool only_copy = false;  // the engine texture let its pixels go: getting them again reads a file
        // Drawn by our blitter straight from the engine's pixels (a changing texture shown as written); the
        // SDL texture is brought up to date only when SDL has to draw it.
        bool in_place = false;
        bool behind = false;
        // Drawing into the target ourselves, a picture that does not change is kept here as ARGB rows, top
        // row first, and `texture` is made from it only when SDL has to draw it (`behind` until then): a
        // fresh SDL texture costs a full-screen picture's worth of page faults on the main thread.
        std::vector<std::uint8_t> own;
        bool linear = false;  // its filter, for the SDL texture made later
        // Its clear blocks, for turned copies of it (made when it is first drawn turned).
        std::vector<std::uint8_t> blocks;
        soft::Occupancy occupancy;
        // Each pixel with its neighbours, for turned copies of it where they help (soft::quads_of).
        std::vector<std::uint32_t> quads;
        const engine::Texture* engine = nullptr;
        std::uint64_t last_frame = 0;
    };
    // What the drawing pass needs of an item, found while recording it.
    struct ItemInfo {
        Cached* tex = nullptr;
        bool skip = false;          // its texture could not be made
        engine::PixelRect covers;   // pixels it paints fully opaque (upright opaque quads only)
        TextImage text;
        SDL_FRect text_dst{};
        // The scaled copy it was last drawn from: kept while the item stays on screen, drawn or not.
        Cached* scaled = nullptr;
        // The last two sizes it was drawn at from a picture of another size (0: none yet).
        int scaled_w = 0, scaled_h = 0, before_w = 0, before_h = 0;
        void drawn_at(int w, int h) {
            if (w == scaled_w && h == scaled_h) return;
            before_w = scaled_w, before_h = scaled_h;
            scaled_w = w, scaled_h = h;
        }
    };
    // src x y w h, dst w h, colour (RGBA)
    using ScaledKey = std::tuple<const engine::Texture*, int, int, int, int, int, int, std::uint32_t>;

    Cached* texture_for(const engine::Texture* t, std::uint64_t version);
    void upload(const engine::Texture& t, Cached& c, const engine::DirtyRegion* part);
    SDL_Texture* scaled_for(const engine::Texture& t, const Cached& c, const SDL_Rect& src, int w, int h, SDL_Color tint);
    void record(const engine::RenderList& list);
    // Reads back, on the band threads, the pixels of the pictures `list` shows that are neither in memory
    // nor uploaded yet.
    void read_ahead(const engine::RenderList& list);
    // What read_ahead() made of a picture on a band thread: its own copy, scanned.
    struct Prepared {
        const engine::Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::vector<std::uint8_t> pixels;  // as `own`; empty when it could not be read
        bool opaque = false, uniform = false;
        std::uint32_t colour = 0;
    };
    // The picture of t as our own copy, from read_ahead() or made now.
    void fill_own(const engine::Texture& t, Cached& c);
    // Whether the item would paint no pixel: clear, off screen, or covering no area.
    bool shows_nothing(const engine::RenderList& list, const engine::DrawItem& item) const;
    bool texture_area(const engine::RenderList& list, const ItemRecord& before, const ItemRecord& now,
                      engine::DirtyRegion& out) const;
    // build_base: items [0, build_base) are drawn first and what they make is kept as the base.
    void draw_pass(const engine::RenderList& list, const engine::PixelRect* clip, std::size_t build_base = 0);
    // Whether the base still shows items [0, base_items_) as they are now.
    bool base_holds(const engine::RenderList& list) const;
    void draw_item(const engine::RenderList& list, std::size_t index);
    void use_batch_texture(SDL_Texture* sdl);
    bool draw_upright(const engine::QuadItem& q, Cached* tex);
    bool scale_straight(const engine::QuadItem& q, Cached* tex, const SDL_Rect& src, const SDL_Rect& whole, int flip, SDL_Color c);
    bool draw_rotated(const engine::QuadItem& q, Cached* tex);
    // The texture to copy for `src` of `tex` shown at w x h in colour c: on the software renderer a scaled,
    // tinted copy when one is needed (then `from` becomes null and `mod` white).
    SDL_Texture* copy_source(const engine::QuadItem& q, Cached* tex, const SDL_Rect& src, int w, int h, SDL_Color c,
                             const SDL_Rect*& from, SDL_Color& mod);
    // The pixels our blitter reads for `draw` (c's texture or a copy made from it).
    bool source_of(Cached* c, SDL_Texture* draw, soft::Source& out) const;
    // c's SDL texture, up to date for SDL to draw.
    SDL_Texture* for_sdl(Cached* c);
    void add_vertex(engine::Vec2 pos, engine::Vec2 uv, SDL_Color c);
    void flush();
    void draw_text(const ItemInfo& info, SDL_Color c);
    void drop_unused();
    // After SDL was asked to draw: what it queued reaches the target before the blitter's next write.
    void sdl_drew();
    // Draws the blitter's pending work (band by band on the pool); before SDL draws and at a pass's end.
    void paint();
    // The rectangle `src` (image rows) of a non-dynamic upload, read back as ARGB8888 into `to`.
    bool read_back(const Cached& c, const SDL_Rect& src, SDL_Surface* to);

    SDL_Renderer* renderer_;
    float text_scale_;
    bool software_ = false;
    bool keeps_picture_ = false;  // the output still holds the last frame when the next one starts
    bool direct_ = false;         // drawing into target_ with our own blitter
    soft::Target target_;
    std::vector<soft::Op> ops_;
    std::vector<std::pair<int, int>> extents_;  // per op: its first and past-last row within the clip
    std::unique_ptr<BandPool> pool_;
    engine::PixelRect clip_;      // of the pass being drawn
    TextCache text_;
    std::unordered_map<const engine::Texture*, Cached> textures_;
    std::map<ScaledKey, Cached> scaled_;
    std::vector<Prepared> prepared_;  // this frame's, while it is recorded
    Cached* last_scaled_ = nullptr;  // the copy scaled_for() last handed out
    ItemInfo* drawing_ = nullptr;    // the item being drawn
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batch_texture_ = nullptr;
    std::uint64_t frame_ = 0;
    Stats stats_;

    // The last frame drawn, and this one.
    std::vector<ItemRecord> last_records_, records_;
    FrameDiff diff_;  // what changed since the last frame, its indexes kept
    std::vector<ItemInfo> infos_, last_infos_;
    // Each quad as it was, to take its record over unchanged when it comes again byte for byte.
    std::vector<engine::QuadItem> quads_, last_quads_;
    std::vector<char> reusable_, last_reusable_;
    int last_width_ = -1, last_height_ = -1;
    engine::Color last_clear_{-1, -1, -1, -1};
    bool whole_ = true;
    engine::DirtyRegion dirty_;

    // The steady bottom of the picture (a background, a dim and a panel under something that moves): the
    // first items, once none of them has changed for a while, drawn into `base_` once and copied from
    // there until one of them changes. Drawing into the target ourselves only.
    std::vector<std::uint32_t> base_;
    std::size_t base_items_ = 0;
    std::vector<std::uint64_t> base_hashes_;
    std::uint64_t base_frame_ = 0;
    std::vector<int> steady_;  // per item: frames its record has stayed the same
};

}  // namespace platform
