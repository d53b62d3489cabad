/*
 * Plays the game by script: it finds objects, works out where they are on screen, feeds input
 * there and runs frames so the game can react. Input calls go to the world's input and are
 * followed by a frame, which ends in the watcher if one is set. The runtime is either owned, and
 * then built headless here, or borrowed; the other methods use runtime_ and do not care which.
 * Gestures such as drag, rub and click are built from the same small steps: feed a change, run a
 * frame.
 */
#include "platform/sdl/harness.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace platform {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec2;

namespace {

// mkdtemp creates the folder and writes its unique name over the X's in `templ`, so the string
// returned is the real path.
fs::path make_temp_dir() {
    std::string templ = (fs::temp_directory_path() / "mendery-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("Cannot make a temporary data folder in " + fs::temp_directory_path().string());
    return templ;
}

// Visits a parent before its children. A destroyed object is skipped with everything below it;
// inactive ones are visited.
void walk(GameObject& o, const std::function<void(GameObject&)>& f) {
    if (o.destroyed()) return;
    f(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i), f);
}

// Starts inside out, so the first point sets all four sides and empty() holds until then. One
// point alone gives a rectangle of zero size that is not empty. Ask empty() before using rect().
struct Bounds {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool empty() const { return x1 < x0; }
    engine::Rect rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

// UI objects are placed by the UI layout, others through the camera; this picks which.
bool in_ui(const GameObject& o) { return o.get_component<engine::RectTransform>() || o.get_component_in_parent<engine::Canvas>(); }

}  // namespace

Harness::Harness(HarnessOptions options) : draw_frames_(options.draw_frames) {
    data_dir_ = options.data_dir;
    if (data_dir_.empty()) {
        data_dir_ = make_temp_dir();
        // Only a folder made here is removed by the destructor; one the caller named is left in
        // place.
        temp_data_ = true;
    }
    RuntimeOptions ro;
    ro.headless = true;
    ro.assets = options.assets;
    ro.data_dir = data_dir_;
    ro.offline = options.offline;
    ro.seed = options.seed;
    ro.audio = false;
    ro.warm_raster_cache = options.warm_raster_cache;
    ro.cache_dir = options.cache_dir;
    ro.persistent_prefs = options.persistent_prefs;
    ro.band_threads = options.band_threads;
    owned_ = std::make_unique<Runtime>(ro);
    runtime_ = owned_.get();
    if (options.install_build_list) runtime_->install_build_list();
}

// owned_ stays empty and temp_data_ false, so the destructor touches neither the runtime nor its
// folder. The runtime must outlive the harness.
Harness::Harness(Runtime& runtime, bool draw_frames) : runtime_(&runtime), draw_frames_(draw_frames) {
    data_dir_ = runtime.options().data_dir;
}

Harness::~Harness() {
    // The runtime goes first, while its data folder still exists.
    owned_.reset();
    if (temp_data_) {
        // With an error code a failed removal is ignored; an exception must not leave a
        // destructor.
        std::error_code ec;
        fs::remove_all(data_dir_, ec);
    }
}

engine::World& Harness::world() { return runtime_->world(); }
engine::Input& Harness::input() { return runtime_->world().input(); }

bool Harness::load(int build_index) { return world().load_scene_now(build_index); }
bool Harness::load(std::string_view name) { return world().load_scene_now(name); }

bool Harness::load_file(const std::string& file) {
    // The file's own path doubles as the scene's name, which the load below looks up.
    world().add_scene(runtime_->scene_files().scene_def(file, file));
    return world().load_scene_now(file);
}

GameObject* Harness::find(std::string_view desc, std::string* why) const {
    engine::World& w = runtime_->world();
    // A slash makes it a path, looked up by the world; anything else is compared with each
    // object's name.
    if (desc.find('/') != std::string_view::npos) {
        GameObject* o = w.find_any(desc);
        if (!o && why) *why = "no object at \"" + std::string(desc) + "\"";
        return o;
    }
    std::vector<GameObject*> matches;
    for (GameObject* r : w.roots())
        walk(*r, [&](GameObject& o) {
            if (o.name() == desc) matches.push_back(&o);
        });
    if (matches.size() == 1) return matches.front();
    if (why) {
        if (matches.empty()) *why = "no object named \"" + std::string(desc) + "\"";
        else {
            *why = std::to_string(matches.size()) + " objects are named \"" + std::string(desc) + "\" (";
            // Up to four paths are listed: six matches show four and then "...".
            for (std::size_t i = 0; i < matches.size() && i < 4; ++i) *why += (i ? ", " : "") + matches[i]->path();
            *why += matches.size() > 4 ? ", ...); give a path" : "); give a path";
        }
    }
    return nullptr;
}

// Relies on find() filling `why` whenever it returns nullptr.
GameObject& Harness::get(std::string_view desc) const {
    std::string why;
    if (GameObject* o = find(desc, &why)) return *o;
    throw std::runtime_error(why);
}

Vec2 Harness::screen_point(const GameObject& o) const {
    engine::World& w = runtime_->world();
    if (in_ui(o)) {
        const engine::UiNode node = engine::ui_layout_of(o, w.screen());
        return node.screen_point(0.5f, 0.5f);
    }
    engine::Camera* cam = engine::Camera::main(w);
    engine::Vec3 p = o.position();
    // A collider may sit off its object's position, so its centre wins for a box or a circle. Any
    // other shape leaves the position as it is.
    if (auto* c = o.get_component<engine::Collider2D>()) {
        const engine::Shape2D shape = c->world_shape();
        if (auto* b = std::get_if<engine::OrientedBox>(&shape)) p = {b->center.x, b->center.y, p.z};
        if (auto* ci = std::get_if<engine::Circle>(&shape)) p = {ci->center.x, ci->center.y, p.z};
    }
    // Without a main camera, world x and y are taken as screen coordinates.
    return cam ? cam->world_to_screen(p) : Vec2{p.x, p.y};
}

// Tries mesh, colliders and sprite in that order; a later source is used only if the earlier ones
// added no point. All colliders of an object count together.
engine::Rect Harness::screen_bounds(const GameObject& o) const {
    engine::World& w = runtime_->world();
    Bounds b;
    if (in_ui(o)) {
        for (Vec2 p : engine::ui_layout_of(o, w.screen()).screen_corners()) b.add(p);
        return b.rect();
    }
    engine::Camera* cam = engine::Camera::main(w);
    auto add_world = [&](engine::Vec3 p) { b.add(cam ? cam->world_to_screen(p) : Vec2{p.x, p.y}); };
    // A rubbing surface is its mesh; a tool is its collider; a picture is its sprite.
    if (auto* mc = o.get_component<engine::MeshCollider>()) {
        // The mesh is centred on the object's origin, so its corners lie half its size to each
        // side.
        const engine::Vec2 s = mc->mesh().size;
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f}) add_world(o.transform_point({s.x * sx, s.y * sy, 0}));
    }
    if (b.empty())
        for (auto* c : o.get_components<engine::Collider2D>()) {
            const engine::Shape2D shape = c->world_shape();
            if (auto* box = std::get_if<engine::OrientedBox>(&shape)) {
                for (float sx : {-1.0f, 1.0f})
                    for (float sy : {-1.0f, 1.0f}) {
                        // `half` is already half the box's extent, hence factors of -1 and 1 here
                        // and not 0.5 as for the mesh.
                        const Vec2 q = box->center + box->axis_x * (box->half.x * sx) + box->axis_y * (box->half.y * sy);
                        add_world({q.x, q.y, 0});
                    }
            } else if (auto* ci = std::get_if<engine::Circle>(&shape)) {
                // Two opposite corners of the square around the circle: centre (2, 3) with radius
                // 1 adds (1, 2) and (3, 4).
                add_world({ci->center.x - ci->radius, ci->center.y - ci->radius, 0});
                add_world({ci->center.x + ci->radius, ci->center.y + ci->radius, 0});
            }
        }
    if (b.empty())
        if (auto* sr = o.get_component<engine::SpriteRenderer>()) {
            std::array<engine::Vec3, 4> corners;
            if (sr->world_corners(corners))
                for (auto& c : corners) add_world(c);
        }
    if (b.empty()) {
        const Vec2 c = screen_point(o);
        return {c.x - 50, c.y - 50, 100, 100};
    }
    return b.rect();
}

// Once the game is quitting (the window closed, a SIGTERM, the game's own quit) no more frames run, so a
// long wait or rub in a script ends at once.
void Harness::frame() { frame(kFrame); }

void Harness::frame(double dt) {
    if (runtime_->quit_requested()) return;
    runtime_->frame(dt, draw_frames_);
    // Not reached once the game is quitting, so the watcher is called only for frames that ran.
    if (watcher_) watcher_();
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

// Part of a frame counts as a whole one. The small subtraction absorbs rounding: a quotient of
// 3.0000000001 stays 3 frames and does not become 4.
void Harness::seconds(double s) { frames(static_cast<int>(std::ceil(s / kFrame - 1e-6))); }

// Checks before each frame and once more after the last, so a condition that already holds costs
// no frame, and a timeout of 0 is a single check.
bool Harness::run_until(const std::function<bool()>& pred, double timeout) {
    const int limit = static_cast<int>(std::ceil(timeout / kFrame));
    for (int i = 0; i < limit; ++i) {
        if (pred()) return true;
        frame();
    }
    return pred();
}

// Position and button change within the same frame, so the press begins at `p`.
void Harness::press(Vec2 p) {
    input().feed_pointer_move(p);
    input().feed_pointer_button(true);
    frame();
}

void Harness::move_to(Vec2 p) {
    input().feed_pointer_move(p);
    frame();
}

void Harness::release() {
    input().feed_pointer_button(false);
    frame();
}

// Takes two frames, so the game sees the button down in one and up in the next.
void Harness::tap(Vec2 p) {
    press(p);
    release();
}

void Harness::tap(const GameObject& o) { tap(screen_point(o)); }

void Harness::drag(Vec2 from, Vec2 to, int steps) {
    steps = std::max(steps, 10);
    press(from);
    // The last step lands exactly on `to`. With 10 steps from (0, 0) to (100, 0), step 3 is at
    // (30, 0); press and release make it 12 frames.
    for (int i = 1; i <= steps; ++i) move_to(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    release();
}

void Harness::drag(const GameObject& from, const GameObject& to, int steps) {
    // Where the target is once the press has picked the tool up (it may move with the press).
    const Vec2 start = screen_point(from);
    // A handle, not the reference: the game may destroy the target during the drag.
    const auto target = to.ref();
    steps = std::max(steps, 10);
    press(start);
    for (int i = 1; i <= steps; ++i) {
        // Looked up again at each step, so the glide follows a moving target. If the target is
        // gone the pointer goes back to the start.
        const Vec2 end = target ? screen_point(*target) : start;
        move_to(start + (end - start) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    release();
}

void Harness::rub(const GameObject& o, double secs, int fingers) {
    const auto target = o.ref();
    // Measured once, so the strokes stay where the object was at the start even if it moves.
    engine::Rect r = screen_bounds(o);
    // Stay a little inside the edges, where the surface surely is.
    r = {r.x + r.w * 0.05f, r.y + r.h * 0.05f, r.w * 0.9f, r.h * 0.9f};
    constexpr int kRows = 7, kFramesPerPass = 10;
    // The point of frame `f`: ten frames a pass, one row a pass. Frame 13 is in pass 1, so it is
    // on row 1, and 0.3 of the way becomes 0.7 because odd passes run backwards.
    auto point_at = [&](int f) {
        const int pass = f / kFramesPerPass;
        const int cycle = 2 * (kRows - 1);
        int row = pass % cycle;
        // Rows go 0 to 6 and back down to 1, a cycle of 12 passes: pass 8 is on row 12 - 8 = 4.
        if (row >= kRows) row = cycle - row;
        float t = static_cast<float>(f % kFramesPerPass) / kFramesPerPass;
        if (pass % 2) t = 1 - t;
        return Vec2{r.x + r.w * t, r.y + r.h * (static_cast<float>(row) + 0.5f) / kRows};
    };
    // The same point turned half way round the rectangle's centre; odd fingers use it, so they
    // move against the even ones.
    auto mirror = [&](Vec2 p) { return Vec2{r.x + r.w - (p.x - r.x), r.y + r.h - (p.y - r.y)}; };
    const int limit = static_cast<int>(std::ceil(secs / kFrame));
    // The handle is tested first, since the object may be destroyed while it is rubbed.
    auto alive = [&] { return target && target->active_in_hierarchy(); };

    if (fingers <= 0) {
        press(point_at(0));
        // Starts at 1 because the press has used frame 0. The release below runs even when the
        // object goes early, so the pointer is never left down.
        for (int f = 1; f < limit && alive(); ++f) move_to(point_at(f));
        release();
        return;
    }
    // All fingers go down before the one frame, so the game sees them land together.
    for (int k = 0; k < fingers; ++k) input().begin_touch(k, k % 2 ? mirror(point_at(0)) : point_at(0));
    frame();
    for (int f = 1; f < limit && alive(); ++f) {
        for (int k = 0; k < fingers; ++k) input().move_touch(k, k % 2 ? mirror(point_at(f)) : point_at(f));
        frame();
    }
    for (int k = 0; k < fingers; ++k) input().end_touch(k, k % 2 ? mirror(point_at(limit)) : point_at(limit));
    frame();
}

bool Harness::click(const GameObject& o) {
    const Vec2 p = screen_point(o);
    GameObject* hit = runtime_->world().ui().raycast(p);
    bool on_it = false;
    // The topmost element may be a child, such as a label on the button asked for, so its parents
    // are searched for `o`.
    for (GameObject* h = hit; h && !on_it; h = h->parent()) on_it = h == &o;
    if (!on_it && hit) {
        // It also counts when both belong to the same button, for example when `o` is the label
        // and the hit is the picture beside it.
        engine::Button* mine = engine::UiSystem::button_for(const_cast<GameObject*>(&o));
        on_it = mine && engine::UiSystem::button_for(hit) == mine;
    }
    if (!on_it)
        engine::Log::warning("click " + o.path() + ": the pointer lands on " + (hit ? hit->path() : std::string("no UI element")));
    // Taps even when something else is on top, as a player's press would. The answer was worked
    // out before, because the tap may change what is there.
    tap(p);
    return on_it;
}

// Down and up get a frame each, so the game sees the key held for one.
void Harness::key(engine::Key k) {
    input().feed_key(k, true);
    frame();
    input().feed_key(k, false);
    frame();
}

bool Harness::screenshot(const fs::path& file) { return runtime_->screenshot(file); }
nlohmann::json Harness::dump() const { return runtime_->dump(); }
bool Harness::write_dump(const fs::path& file) const { return runtime_->write_dump(file); }

}  // namespace platform
