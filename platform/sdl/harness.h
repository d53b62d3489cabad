#pragma once
// Drives the game headless the way a player would: boots the engine with the headless backend, the real
// assets and a fresh data folder, loads scenes, finds objects, and presses, drags, rubs and clicks through
// the engine's real input feeding path while the clock advances one fixed 1/60 s frame at a time.
// The --script runner is built on the same calls.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "platform/sdl/runtime.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace platform {

struct HarnessOptions {
    AssetPaths assets = AssetPaths::built_in();
    // Empty: a fresh temporary folder, removed with the harness.
    std::filesystem::path data_dir;
    bool offline = false;
    std::uint32_t seed = 1;
    bool install_build_list = true;
    // Draw every frame (off by default: tests only draw for screenshots).
    bool draw_frames = false;
    // Rasterise sprites into the cache ahead of their scenes (off: a test's frames cost only themselves).
    bool warm_raster_cache = false;
    // Empty: cache/ inside the data folder.
    std::filesystem::path cache_dir;
    // false: preferences in memory only (a run that forks copies of itself must not share a store file).
    bool persistent_prefs = true;
    // Threads that draw a frame's bands (the caller's included); negative: one per usable core, up to 8.
    int band_threads = -1;
};

class Harness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Owns a headless runtime. Register the component types (engine and game) before making one.
    explicit Harness(HarnessOptions options = {});
    // Drives a runtime someone else owns (the executable's, windowed or not).
    explicit Harness(Runtime& runtime, bool draw_frames = true);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Runtime& runtime() { return *runtime_; }
    engine::World& world();
    engine::Input& input();
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // ---- scenes (at once) ----
    bool load(int build_index);
    bool load(std::string_view name);
    // A scene file that is not in the build list (relative to the scenes folder, or any path).
    bool load_file(const std::string& file);

    // ---- objects ----
    // An object path "Root/Child" in the loaded scenes (kept objects included), else a name that exactly one
    // object has. Inactive objects count. nullptr when there is none or the name is ambiguous (`why` says).
    engine::GameObject* find(std::string_view path_or_name, std::string* why = nullptr) const;
    // The same, throwing std::runtime_error with the reason.
    engine::GameObject& get(std::string_view path_or_name) const;
    // Where a press on the object lands: the centre of its UI rectangle, of its collider, or its position,
    // in logical screen pixels (bottom-left origin).
    engine::Vec2 screen_point(const engine::GameObject& o) const;
    // The object's extent on screen (UI rectangle, sprite, colliders); a 100-pixel square around
    // screen_point() when it has none.
    engine::Rect screen_bounds(const engine::GameObject& o) const;

    // ---- time ----
    void frame();
    // One frame of `dt` seconds (a recorded session replays its own frame lengths).
    void frame(double dt);
    void frames(int n);
    // Frames for this much real time (game time follows the time scale).
    void seconds(double s);
    // Frames until pred() holds or `timeout` seconds of real time pass; whether it held.
    bool run_until(const std::function<bool()>& pred, double timeout);
    // Called after every frame this harness runs (scripts included), to watch for a moment; empty stops.
    void on_frame(std::function<void()> watcher) { watcher_ = std::move(watcher); }

    // ---- input, each change shown in its own frame ----
    void press(engine::Vec2 screen);
    void move_to(engine::Vec2 screen);
    void release();
    void tap(engine::Vec2 screen);
    void tap(const engine::GameObject& o);
    // Press at from, glide to `to` over `steps` frames (at least 10), release there.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 10);
    void drag(const engine::GameObject& from, const engine::GameObject& to, int steps = 10);
    // Back-and-forth strokes across the object's extent with the pointer held (or with `fingers` touches),
    // for `seconds` or until the object goes inactive or away.
    void rub(const engine::GameObject& o, double seconds = 10, int fingers = 0);
    // Press and release on a UI element through the UI. False (with a warning) when something else is on
    // top of it there.
    bool click(const engine::GameObject& o);
    void key(engine::Key k);

    // ---- output ----
    bool screenshot(const std::filesystem::path& file);
    nlohmann::json dump() const;
    bool write_dump(const std::filesystem::path& file) const;

private:
    std::unique_ptr<Runtime> owned_;
    Runtime* runtime_ = nullptr;
    std::filesystem::path data_dir_;
    bool temp_data_ = false;
    bool draw_frames_ = false;
    std::function<void()> watcher_;
};

}  // namespace platform
