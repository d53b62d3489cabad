/*
 * Flattens what the world shows into one list of draw items in pixels with a top-left origin.
 * World renderers are first collected through the hierarchy with their transforms, then sorted and
 * turned into quads; the UI follows in canvas order, with or without a camera. Builder makes one
 * pass per call and appends through next(), which recycles the slots of the previous build. The
 * scratch vectors in RenderList also persist between builds, so a caller that keeps its list saves
 * allocations.
 */
#include "engine/render/render_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// kNone is cached as well, so a component type that draws nothing is examined only once per list.
enum Kind : std::uint8_t { kNone, kSprite, kMesh, kParticles, kImage, kText };

// Writes items into the list's existing slots where it can, so strings and slots are reused frame to frame.
class Builder {
public:
    Builder(World& world, RenderList& out) : world_(world), out_(out) {
        const Screen& s = world.screen();
        width_ = static_cast<float>(s.width);
        height_ = static_cast<float>(s.height);
        // Turns y-up into y-down, y' = height - y: on a screen 720 high, y = 100 becomes 620.
        flip_ = {1, 0, 0, -1, 0, height_};
    }

    void build() {
        out_.screen_width = world_.screen().width;
        out_.screen_height = world_.screen().height;
        // Fan items index into these shared arrays, so both must be emptied together before any
        // fan is added.
        out_.fan_positions.clear();
        out_.fan_uvs.clear();
        build_world();
        // Must sit between the two passes: items before this index belong to the world, the rest
        // to the UI.
        out_.world_items = n_;
        build_ui();
        // Cuts off slots left from a longer previous build; n_ never exceeds the size here.
        out_.items.resize(n_);
    }

private:
    template <class T>
    T& next() {
        // A slot of the right type comes back with its old contents, so the caller must assign
        // every field. The reference holds only until the next call, which may grow the vector.
        if (n_ < out_.items.size()) {
            DrawItem& slot = out_.items[n_++];
            if (T* t = std::get_if<T>(&slot)) return *t;
            return slot.emplace<T>();
        }
        ++n_;
        return std::get<T>(out_.items.emplace_back(std::in_place_type<T>));
    }

    bool offscreen(const Vec2 (&p)[4]) const {
        // Tests the bounding box, so a rotated quad that misses the screen only by its slant is
        // still kept.
        const auto [x0, x1] = std::minmax({p[0].x, p[1].x, p[2].x, p[3].x});
        const auto [y0, y1] = std::minmax({p[0].y, p[1].y, p[2].y, p[3].y});
        return x1 < 0 || y1 < 0 || x0 > width_ || y0 > height_;
    }

    // Emits a quad for the local rectangle [x0, x1] x [y0, y1] under m, with engine texture coordinates
    // uv (bottom-left, extent); flips select mirrored texture coordinates.
    void quad(const Affine2& m, float x0, float y0, float x1, float y1, const Texture* tex, Rect uv, Color color,
              bool flip_x = false, bool flip_y = false) {
        // Corners run top-left, top-right, bottom-right, bottom-left before the transform, and the
        // texture coordinates below must follow the same order.
        Vec2 pos[4] = {m.apply({x0, y1}), m.apply({x1, y1}), m.apply({x1, y0}), m.apply({x0, y0})};
        if (offscreen(pos) || color.a <= 0) return;
        float u0 = uv.x, u1 = uv.x + uv.w;
        // Engine v grows upwards and the items' v downwards: uv.y = 0 with uv.h = 0.25, the bottom
        // quarter, becomes vt = 0.75 and vb = 1.
        float vt = 1 - (uv.y + uv.h), vb = 1 - uv.y;  // top-left origin
        if (flip_x) std::swap(u0, u1);
        if (flip_y) std::swap(vt, vb);
        QuadItem& q = next<QuadItem>();
        q.texture = tex;
        q.texture_version = tex ? tex->version() : 0;
        std::copy(std::begin(pos), std::end(pos), q.pos);
        q.uv[0] = {u0, vt};
        q.uv[1] = {u1, vt};
        q.uv[2] = {u1, vb};
        q.uv[3] = {u0, vb};
        q.color = color;
    }

    // ---------------------------------------------------------------- world

    void build_world() {
        Camera* cam = Camera::main(world_);
        out_.has_camera = cam != nullptr;
        out_.clear_color = cam ? cam->clear_color() : Color{0, 0, 0, 1};
        // Without a camera the world part stays empty and the clear colour is opaque black; the UI
        // is still built.
        if (!cam) return;
        const float upp = cam->units_per_pixel();
        if (upp <= 0) return;
        const Vec3 c = cam->object().position();
        // world -> camera-relative -> pixels about the screen centre -> top-left origin
        const Affine2 view = flip_ * Affine2::translation({width_ * 0.5f, height_ * 0.5f}) *
                             Affine2::scaling({1 / upp, 1 / upp}) *
                             Affine2::trs({0, 0}, -cam->object().rotation(), {1, 1}) *
                             Affine2::translation({-c.x, -c.y});
        // Kept for particles(), whose positions are in world space and take no object transform.
        view_ = view;

        auto& entries = out_.scratch_entries;
        entries.clear();
        sequence_ = 0;
        for (Scene* s : {&world_.active_scene(), &world_.kept_scene()})
            for (std::size_t i = 0; i < s->root_count(); ++i) collect(*s->root(i), view, entries);
        // std::sort is not stable, so the sequence number settles ties: equal layer and order draw
        // in hierarchy order. Depth along z plays no part.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            if (a.order != b.order) return a.order < b.order;
            return a.sequence < b.sequence;
        });
        for (const auto& e : entries) {
            switch (e.kind) {
                // The casts rely on collect() having stored the kind together with the very
                // component it was determined from.
                case kSprite: sprite(static_cast<const SpriteRenderer&>(*e.renderer), e.to_screen); break;
                case kMesh: mesh(static_cast<const MeshRenderer&>(*e.renderer), e.to_screen); break;
                case kParticles: particles(static_cast<const ParticleSystem&>(*e.renderer)); break;
            }
        }
    }

    // Finds a component's kind by its dynamic type. The dynamic_cast chain runs only for a type
    // not yet in the list's cache; later lookups compare type_info addresses. A class derived from
    // one of the drawn types gets its base's kind.
    Kind kind_of(const Component* c) {
        const std::type_info* type = &typeid(*c);
        for (const auto& [t, k] : out_.scratch_kinds)
            if (t == type) return static_cast<Kind>(k);
        Kind k = kNone;
        if (dynamic_cast<const SpriteRenderer*>(c)) k = kSprite;
        else if (dynamic_cast<const MeshRenderer*>(c)) k = kMesh;
        else if (dynamic_cast<const ParticleSystem*>(c)) k = kParticles;
        else if (dynamic_cast<const Image*>(c)) k = kImage;
        else if (dynamic_cast<const Text*>(c)) k = kText;
        out_.scratch_kinds.emplace_back(type, k);
        return k;
    }

    void collect(GameObject& o, const Affine2& parent, std::vector<RenderList::WorldEntry>& entries) {
        // An inactive object hides its whole subtree, whereas a disabled component below skips
        // only itself.
        if (!o.active_self() || o.destroyed()) return;
        const Vec3 lp = o.local_position(), ls = o.local_scale();
        // The parent matrix already contains the view, so m leads from the object's local space
        // straight to pixels.
        const Affine2 m = parent * Affine2::trs({lp.x, lp.y}, o.local_rotation(), {ls.x, ls.y});
        for (auto& comp : o.components()) {
            const Component* c = comp.get();
            if (!c->enabled() || c->destroyed()) continue;
            const Kind k = kind_of(c);
            if (k == kSprite) {
                const auto* sr = static_cast<const SpriteRenderer*>(c);
                // A renderer without a sprite is left out here, which is what lets sprite()
                // dereference it unchecked.
                if (sr->sprite()) entries.push_back({sr->sorting_layer_rank(), sr->sorting_order(), sequence_++, kSprite, c, m});
            } else if (k == kMesh) {
                const auto* mr = static_cast<const MeshRenderer*>(c);
                entries.push_back({mr->sorting_layer_rank(), mr->sorting_order(), sequence_++, kMesh, c, m});
            } else if (k == kParticles) {
                const auto* ps = static_cast<const ParticleSystem*>(c);
                if (ps->is_alive()) entries.push_back({ps->sorting_layer_rank(), ps->sorting_order, sequence_++, kParticles, c, m});
            }
        }
        for (std::size_t i = 0; i < o.child_count(); ++i) collect(*o.child(i), m, entries);
    }

    void sprite(const SpriteRenderer& sr, const Affine2& m) {
        const Sprite& sp = *sr.sprite();
        const Vec2 size = sp.world_size(), pivot = sp.pivot();
        // The pivot is a fraction of the size and lands on the object's position: a pivot of (0.5,
        // 0) puts the origin at the middle of the bottom edge. Flipping mirrors only the texture
        // coordinates, so the quad itself stays where it is.
        const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
        const Color c = sr.color();
        quad(m, x0, y0, x0 + size.x, y0 + size.y, sp.texture().get(), sp.uv_rect(), c, sr.flip_x(), sr.flip_y());
    }

    void mesh(const MeshRenderer& mr, const Affine2& m) {
        const auto* filter = mr.object().get_component<MeshFilter>();
        // collect() enters mesh renderers without looking for a filter, so one lacking it ends
        // here.
        if (!filter) return;
        const Mesh& mesh = filter->mesh();
        const float hx = mesh.size.x * 0.5f, hy = mesh.size.y * 0.5f;
        const Material& mat = mr.material();
        quad(m, -hx, -hy, hx, hy, mat.main_texture().get(), mesh.uv, mat.color());
    }

    void particles(const ParticleSystem& ps) {
        const Sprite* sp = ps.sprite.get();
        const Texture* tex = sp ? sp->texture().get() : nullptr;
        const Rect uv = sp ? sp->uv_rect() : Rect{0, 0, 1, 1};
        // The particle's size is its longer side.
        float ax = 0.5f, ay = 0.5f;
        // Shrinks the shorter side of the unit quad to the sprite's proportions: a 64 by 32 sprite
        // gives ax = 0.5 and ay = 0.25, so a particle of size 0.2 covers 0.2 by 0.1 units.
        if (sp && sp->rect().w > 0 && sp->rect().h > 0) {
            if (sp->rect().w >= sp->rect().h) ay *= sp->rect().h / sp->rect().w;
            else ax *= sp->rect().w / sp->rect().h;
        }
        for (const Particle& p : ps.particles()) {
            const float s = ps.size_of(p);
            // A system's particles share one sorted entry, so they are drawn together, in the
            // order they are stored.
            const Affine2 m = view_ * Affine2::trs({p.position.x, p.position.y}, p.rotation, {s, s});
            quad(m, -ax, -ay, ax, ay, tex, uv, ps.color_of(p));
        }
    }

    // ---------------------------------------------------------------- UI

    void build_ui() {
        auto& canvases = out_.scratch_canvases;
        world_.ui().collect_canvases(canvases);
        const Screen& screen = world_.screen();
        // Nothing is sorted here: the order of the canvases and of the walk within each becomes
        // the order of the items.
        for (Canvas* canvas : canvases)
            walk_canvas(*canvas, screen, [&](GameObject& o, const UiNode& node) {
                for (auto& comp : o.components()) {
                    const Component* c = comp.get();
                    if (!c->enabled() || c->destroyed()) continue;
                    const Kind k = kind_of(c);
                    if (k == kImage) image(static_cast<const Image&>(*c), node);
                    else if (k == kText) text(static_cast<const Text&>(*c), node);
                }
            });
    }

    void image(const Image& img, const UiNode& node) {
        const Color color = img.draw_color();
        if (color.a <= 0 || node.rect.w <= 0 || node.rect.h <= 0) return;
        const Sprite* sp = img.sprite().get();
        const Texture* tex = sp ? sp->texture().get() : nullptr;
        const Rect uv = sp ? sp->uv_rect() : Rect{0, 0, 1, 1};
        const Rect& r = node.rect;
        const Affine2 m = flip_ * node.to_screen;
        // Fractions of the rectangle that remain visible. The same cut is applied to the texture
        // coordinates, so a partial fill uncovers the picture instead of squeezing it. A
        // horizontal fill of 0.25 from origin 1 sets s0 = 0.75: a rectangle 200 wide shows its
        // last 50 units with the last quarter of the texture.
        float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
        if (img.type() == ImageType::Filled) {
            const float f = img.fill_amount();
            if (f <= 0) return;
            switch (img.fill_method()) {
                case FillMethod::Horizontal:
                    if (img.fill_origin() == 1) s0 = 1 - f;
                    else s1 = f;
                    break;
                case FillMethod::Vertical:
                    if (img.fill_origin() == 1) t0 = 1 - f;
                    else t1 = f;
                    break;
                case FillMethod::Radial360: radial(img, m, r, tex, uv, color); return;
            }
        }
        quad(m, r.x + s0 * r.w, r.y + t0 * r.h, r.x + s1 * r.w, r.y + t1 * r.h, tex,
             {uv.x + s0 * uv.w, uv.y + t0 * uv.h, (s1 - s0) * uv.w, (t1 - t0) * uv.h}, color);
    }

    // A fan around the centre covering fill_amount of the full turn, in the rectangle's normalized square so
    // that an eighth of a turn from the top reaches a corner whatever the rectangle's shape.
    void radial(const Image& img, const Affine2& m, const Rect& r, const Texture* tex, Rect uv, Color color) {
        constexpr float kTurn = 2 * kPi;
        const float f = img.fill_amount();
        // Capped at one full turn so the fan never overlaps itself.
        const float sweep = kTurn * std::min(f, 1.0f);
        const float dir = img.fill_clockwise() ? -1.0f : 1.0f;
        static constexpr float kOrigins[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};  // bottom, right, top, left
        const float start = kOrigins[std::clamp(img.fill_origin(), 0, 3)];

        // Takes a point of the unit square with its origin bottom-left and stores position and
        // texture coordinate together, which keeps the two arrays in step.
        auto add = [&](float s, float t) {
            out_.fan_positions.push_back(m.apply({r.x + s * r.w, r.y + t * r.h}));
            out_.fan_uvs.push_back({uv.x + s * uv.w, 1 - (uv.y + t * uv.h)});
        };
        auto add_at_angle = [&](float a) {
            const float cs = std::cos(a), sn = std::sin(a);
            // Stretches the direction until its larger component is 0.5, which puts the point on
            // the square's edge: angle 0 gives (1, 0.5), and 45 degrees gives the corner (1, 1).
            const float k = 0.5f / std::max(std::fabs(cs), std::fabs(sn));
            add(0.5f + cs * k, 0.5f + sn * k);
        };

        // Corners strictly inside the sweep, in sweep order.
        float corner_phi[4];
        int corners = 0;
        for (int i = 0; i < 4; ++i) {
            const float c = 0.25f * kPi + 0.5f * kPi * static_cast<float>(i);
            float phi = std::fmod(dir * (c - start), kTurn);
            if (phi < 0) phi += kTurn;
            if (!(phi > 0 && phi < sweep)) continue;
            // Insertion sort: the loop visits corners counter-clockwise from the top right, which
            // need not match the order of the sweep.
            int j = corners++;
            for (; j > 0 && corner_phi[j - 1] > phi; --j) corner_phi[j] = corner_phi[j - 1];
            corner_phi[j] = phi;
        }

        FanItem& fan = next<FanItem>();
        fan.texture = tex;
        fan.texture_version = tex ? tex->version() : 0;
        fan.color = color;
        // Read before the centre is added, so the range starts with it. A full turn stores seven
        // points: the centre, the start, four corners, and the end on top of the start.
        fan.first = static_cast<std::uint32_t>(out_.fan_positions.size());
        add(0.5f, 0.5f);
        add_at_angle(start);
        for (int i = 0; i < corners; ++i) add_at_angle(start + dir * corner_phi[i]);
        add_at_angle(start + dir * sweep);
        fan.count = static_cast<std::uint32_t>(out_.fan_positions.size()) - fan.first;
    }

    // The start of a label that a screen could hold at this size: lines and characters past it would be
    // off the screen, and the picture of a label grows with them. No glyph of the game's fonts is narrower
    // than a fifth of its size.
    std::string_view within_screen(std::string_view s, int pixels) const {
        // At 36 pixels on a 1280 by 720 screen this allows 22 lines of 179 characters, 3938 in
        // all. The caller must pass a positive pixel size, since it is a divisor.
        const std::size_t lines = static_cast<std::size_t>(height_ / static_cast<float>(pixels)) + 2;
        const std::size_t per_line = static_cast<std::size_t>(width_ * 5 / static_cast<float>(pixels)) + 2;
        const std::size_t chars = lines * per_line;
        std::size_t newlines = 0, count = 0, i = 0;
        for (; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            // UTF-8 continuation bytes are neither counted nor stopped at, so the cut always falls
            // before the first byte of a character.
            if ((c & 0xC0) == 0x80) continue;  // inside a character
            if (++count > chars || (c == '\n' && ++newlines >= lines)) break;
        }
        return s.substr(0, i);
    }

    void text(const Text& txt, const UiNode& node) {
        if (txt.text().empty() || txt.color().a <= 0) return;
        const Affine2& m = node.to_screen;
        // The length of the transformed y axis gives the scale whatever the rotation: font size 24
        // under a scale of 1.5 asks for 36 pixels.
        const float scale_y = std::sqrt(m.c * m.c + m.d * m.d);
        // A glyph taller than the screen shows no more than one as tall, and costs its square in memory.
        const float wanted = std::min(static_cast<float>(txt.font_size()) * scale_y, std::max(1.0f, height_));
        const int pixels = static_cast<int>(std::lround(wanted));
        // Text that rounds to zero pixels is skipped, before within_screen() divides by the size.
        if (!(pixels > 0)) return;
        const auto c = node.screen_corners();
        const auto [x0, x1] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
        const auto [y0, y1] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
        TextItem& t = next<TextItem>();
        t.text.assign(within_screen(txt.text(), pixels));
        t.font.assign(txt.font());
        t.pixel_size = pixels;
        t.color = txt.color();
        // The box enclosing the four corners, so a rotated node still gets an upright rectangle.
        // Its top comes from the highest y: corners between y = 100 and 140 on a screen 720 high
        // give a top of 580 and a height of 40.
        t.rect = {x0, height_ - y1, x1 - x0, y1 - y0};
        t.alignment = txt.alignment();
        t.bold = txt.bold();
        t.wrap = txt.wrap();
    }

    World& world_;
    RenderList& out_;
    // Slots filled so far in this build, and so the index of the next one.
    std::size_t n_ = 0;
    std::uint32_t sequence_ = 0;
    float width_ = 0, height_ = 0;
    Affine2 flip_;
    // Set only once build_world() has found a usable camera; particles() runs only after that.
    Affine2 view_;
};

}  // namespace

// Items refer to textures through plain pointers and do not keep them alive, so a list must not
// outlast the textures it names.
void build_render_list(World& world, RenderList& out) { Builder(world, out).build(); }

// Starts from an empty list, so nothing is reused from earlier builds.
RenderList build_render_list(World& world) {
    RenderList list;
    build_render_list(world, list);
    return list;
}

}  // namespace engine
