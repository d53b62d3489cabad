#pragma once
// The engine booted on SDL: a window (or, headless, an offscreen surface), the renderer of the render list,
// the mixer (or silence), the SDL device, the asset loaders, preferences in the data folder and the build
// list of scene files. The executable and the test harness both run the game through this.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/render_list.h"
#include "engine/scene/build_list.h"
#include "engine/scene/scene_file.h"
#include "engine/time/clock.h"
#include "platform/sdl/display.h"
#include "platform/sdl/paths.h"

namespace engine {
class World;
}

namespace platform {

class EventPump;
class InputRecorder;
class ListRenderer;
class RasterWarmer;
class SdlSystem;

struct RuntimeOptions {
    bool headless = false;
    AssetPaths assets = AssetPaths::built_in();
    // Preferences live in <data_dir>/prefs.sqlite3; empty means engine::default_data_dir().
    std::filesystem::path data_dir;
    // false: preferences in memory only (checking scene files must not touch the player's data).
    bool persistent_prefs = true;
    bool offline = false;
    // Where rasterised sprites are kept between runs. Empty: RasterCache::default_dir() in a window, and
    // headless <data_dir>/cache when a data folder was given (nothing kept otherwise), so scripted and
    // test runs never write into the player's cache.
    std::filesystem::path cache_dir;
    // Rasterise the sprites into that cache on a thread, ahead of the scenes that show them.
    bool warm_raster_cache = true;
    std::optional<std::uint32_t> seed;
    bool audio = true;  // open a sound device when not headless
    RendererChoice renderer = RendererChoice::Auto;  // how a window is drawn
    // Threads that draw a frame's bands (the caller's included); negative: one per usable core, up to 8.
    int band_threads = -1;
    std::string title = "Mendery";
};

class Runtime {
public:
    // Throws std::runtime_error when SDL, the window or the renderer cannot start.
    explicit Runtime(RuntimeOptions options);
    // Saves the preferences.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    engine::World& world() { return *world_; }
    const engine::World& world() const { return *world_; }
    Display& display() { return *display_; }
    ListRenderer& renderer() { return *renderer_; }
    const RuntimeOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }
    bool audio_open() const;

    // Reads assets/scenes/build.json into the world's build list. False (faults logged) when the list has faults.
    bool install_build_list();
    const engine::BuildList& build_list() const { return build_list_; }
    const engine::SceneFile& scene_files() const { return scene_files_; }

    // One frame: pending SDL events (headless runs only see pushed ones: a quit, focus changes in tests),
    // world step of dt, then draw and present unless `draw` is off. Whether anything was drawn.
    bool frame(double dt = engine::Clock::kFixedStep, bool draw = true);
    // Runs `frames` frames (negative: until quit). Headless frames are 1/60 s each; windowed ones take the
    // real time between frames (at most 0.1 s) and are paced to the display or to 60 per second. A window
    // whose last frame showed nothing new, with no input and no tween running, sleeps until an event or
    // kIdleWakeMs, so a still menu costs next to nothing; timers and the ads' clocks still advance on waking.
    // In the browser the page's animation frames drive them and this does not return.
    // A minimised or hidden window draws nothing and sleeps the same way, waking every kHiddenWakeMs (the
    // longest frame the clock takes whole).
    static constexpr int kIdleWakeMs = 50;
    static constexpr int kHiddenWakeMs = 100;
    void run(long frames);
    // Draws the world as it is now (no step), only what changed since the last draw; false when nothing
    // had and the last picture stands. present() shows it in the window.
    bool draw();
    void present();
    // Draws the current state and writes it as a PNG.
    bool screenshot(const std::filesystem::path& file);

    // How long frames took (world step, drawing and presenting, not the pacing): how many ran and the
    // slowest few, longest first, with the scene each ended in.
    struct SlowFrame {
        std::uint64_t frame = 0;
        double ms = 0;
        std::string scene;
    };
    struct FrameTimes {
        std::uint64_t frames = 0;
        std::vector<SlowFrame> slowest;
    };
    static constexpr std::size_t kSlowestKept = 5;
    const FrameTimes& frame_times() const { return frame_times_; }

    // The window was closed, or the game asked to quit.
    bool quit_requested() const;
    void request_quit() { quit_ = true; }
    // Commits the preferences now.
    void save_prefs();
    // The app goes to the background (or comes back): the world hears of it and the preferences are saved.
    void pause(bool paused) { on_pause(paused); }

    // Writes every input event and frame from now on as a replayable script (see InputRecorder).
    bool record_to(const std::filesystem::path& file, const std::string& header, std::string& error);
    // A script set a preference: the recording replays it at the same point.
    void note_pref(const std::string& key, int value);
    // Ends the recording; false when it could not be written completely.
    bool stop_recording();

    // Extra sections of the state dump: "analytics" and "ads" are filled in by whoever records those calls.
    using DumpSection = std::function<nlohmann::json()>;
    void set_dump_section(const std::string& name, DumpSection section) { dump_sections_[name] = std::move(section); }
    // {"scene", "time", "prefs", "analytics", "ads", "log", "vibrations", "urls"}
    nlohmann::json dump() const;
    bool write_dump(const std::filesystem::path& file) const;

    // Where the window's size and fullscreen are kept between runs (window.json in the data folder); empty
    // headless, or when the preferences are not kept.
    std::filesystem::path window_settings_file() const;

private:
    void give_back_memory();
    void on_pause(bool paused);
    void save_window_settings();
    void note_frame_time(double ms);
    FrameTimes frame_times_;
#ifdef __EMSCRIPTEN__
    void run_in_browser();
    void browser_frame();
    double browser_last_frame_ = 0;
#endif

    RuntimeOptions options_;
    std::unique_ptr<SdlSystem> sdl_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<ListRenderer> renderer_;
    std::unique_ptr<RasterWarmer> warmer_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<EventPump> pump_;
    std::unique_ptr<InputRecorder> recorder_;
    engine::RenderList list_;
    engine::SceneFile scene_files_;
    engine::BuildList build_list_;
    std::map<std::string, DumpSection> dump_sections_;
    bool quit_ = false;
    bool loaded_this_frame_ = false;
    bool trim_when_idle_ = false;  // a scene was loaded since the heap last gave back its free pages
};

}  // namespace platform
