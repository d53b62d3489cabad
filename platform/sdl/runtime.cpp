#include "platform/sdl/runtime.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define MENDERY_IN_PAGE true
#else
#define MENDERY_IN_PAGE false
#endif

#include <algorithm>
#include <chrono>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/audio/audio.h"
#include "engine/core/engine_types.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/preferences.h"
#include "engine/tween/tween.h"
#include "platform/sdl/asset_loaders.h"
#include "platform/sdl/display.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/input_recorder.h"
#include "platform/sdl/list_renderer.h"
#include "platform/sdl/mixer_backend.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/raster_warmer.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/window_settings.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)), scene_files_(options_.assets.scenes(), options_.assets.levels) {
#if defined(__GLIBC__)
    // Pictures come and go in megabytes. Mapped one by one, each would arrive in fresh zeroed pages and be
    // unmapped when freed (a frame that makes one pays for both): they are carved from the heap and reused
    // instead, and what a scene left behind is given back when the game next stands idle. Freed at the top of
    // the heap they stay too (not trimmed at every free), so the next scene's pictures find them in place.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    sdl_ = std::make_unique<SdlSystem>(options_.headless, options_.audio);
    if (options_.headless) {
        display_ = Display::offscreen();
    } else {
        const WindowSettings kept = WindowSettings::load(window_settings_file(), Display::kMinWindowWidth, Display::kMinWindowHeight);
        display_ = Display::window(options_.title, kept.width, kept.height, kept.fullscreen, options_.renderer);
        engine::Log::info("Drawing with " + display_->renderer_name());
    }
    renderer_ = std::make_unique<ListRenderer>(display_->draw_renderer(), display_->raster_scale(), display_->target(),
                                               options_.band_threads);

    engine::register_engine_types();
    world_ = std::make_unique<engine::World>();
    if (options_.seed) world_->random().seed(*options_.seed);

    world_->set_device(std::make_unique<SdlDevice>(!options_.headless, !options_.offline));
    if (sdl_->audio_open()) world_->set_audio(std::make_unique<engine::Audio>(std::make_unique<MixerBackend>()));

    if (options_.persistent_prefs) {
        const fs::path data = options_.data_dir.empty() ? engine::default_data_dir() : options_.data_dir;
        world_->set_preferences(engine::Preferences::open(data / "prefs.sqlite3"));
    }

    // A frame that loads a scene leaves its first picture to the next one, so building the scene and
    // drawing it whole (its pictures uploaded, its labels rendered) do not stall one frame between them.
    world_->on_scene_loaded([this](const engine::Scene&) { loaded_this_frame_ = trim_when_idle_ = true; });

    // A window closed or a SIGTERM (SDL turns it into a quit event) during a long load ends the load.
    scene_files_.set_interrupt([this] {
        SDL_PumpEvents();
        if (SDL_HasEvent(SDL_QUIT)) quit_ = true;
        return quit_;
    });

    fs::path cache = options_.cache_dir;
    // The page's files live in memory for one visit: a cache there would only hold every sprite twice.
    constexpr bool in_page = MENDERY_IN_PAGE;
    if (cache.empty() && !in_page) {
        if (!options_.headless) cache = RasterCache::default_dir();
        else if (!options_.data_dir.empty() && options_.persistent_prefs) cache = options_.data_dir / "cache";
    }
    // One cache for the loaders and the warm-up, so both count the same folder against its cap.
    const RasterCache raster_cache(cache);
    install_asset_loaders(world_->assets(), {options_.assets, display_->raster_scale(), sdl_->audio_open(), raster_cache});
    if (!cache.empty() && options_.warm_raster_cache)
        warmer_ = std::make_unique<RasterWarmer>(options_.assets.sprite_folders(), display_->raster_scale(), raster_cache);

    pump_ = std::make_unique<EventPump>(*display_, EventPump::Handlers{[this](bool p) { on_pause(p); }, [this] { quit_ = true; },
                                                                        [this] { return world_->device().multi_touch_enabled(); },
                                                                        [this] { renderer_->invalidate(); }, [this] { save_prefs(); }});
}

Runtime::~Runtime() {
    stop_recording();
    save_prefs();
    save_window_settings();
    // The world's objects and services go before the renderer and SDL they use.
    pump_.reset();
    warmer_.reset();
    world_.reset();
    renderer_.reset();
    display_.reset();
}

bool Runtime::audio_open() const { return sdl_->audio_open(); }

bool Runtime::install_build_list() {
    engine::SceneFaults faults;
    build_list_ = engine::BuildList::read(options_.assets.scenes() / "build.json", faults);
    engine::SceneFile::log_faults(faults);
    build_list_.install(*world_, scene_files_);
    return faults.empty();
}

fs::path Runtime::window_settings_file() const {
    // Kept only where the preferences are: never for a run that must leave the player's data alone.
    if (options_.headless || !options_.persistent_prefs || MENDERY_IN_PAGE) return {};
    const fs::path data = options_.data_dir.empty() ? engine::default_data_dir() : options_.data_dir;
    return data.empty() ? fs::path() : data / "window.json";
}

void Runtime::save_window_settings() {
    const fs::path file = window_settings_file();
    if (file.empty() || !display_ || display_->headless()) return;
    WindowSettings s;
    s.width = display_->windowed_width();
    s.height = display_->windowed_height();
    s.fullscreen = display_->fullscreen();
    s.save(file);
}

void Runtime::on_pause(bool paused) {
    if (recorder_) recorder_->pause(paused);
    world_->notify_pause(paused);
    if (paused) save_prefs();
}

void Runtime::save_prefs() {
    if (!world_) return;
    world_->prefs().save();
    world_->prefs().sync();
}

bool Runtime::record_to(const fs::path& file, const std::string& header, std::string& error) {
    auto r = std::make_unique<InputRecorder>();
    if (!r->open(file, header, error)) return false;
    recorder_ = std::move(r);
    world_->input().set_feed_listener([this](const engine::FedEvent& e) { recorder_->fed(e); });
    return true;
}

void Runtime::note_pref(const std::string& key, int value) {
    if (recorder_) recorder_->pref(key, value);
}

bool Runtime::stop_recording() {
    if (!recorder_) return true;
    world_->input().set_feed_listener(nullptr);
    const bool ok = recorder_->close();
    recorder_.reset();
    return ok;
}

bool Runtime::quit_requested() const {
    const auto* device = dynamic_cast<const engine::RecordingDevice*>(&world_->device());
    return quit_ || (device && device->quit_requested());
}

void Runtime::note_frame_time(double ms) {
    auto& slow = frame_times_.slowest;
    ++frame_times_.frames;
    if (slow.size() == kSlowestKept && ms <= slow.back().ms) return;
    SlowFrame f{frame_times_.frames, ms, world_->active_scene().name()};
    slow.insert(std::upper_bound(slow.begin(), slow.end(), ms, [](double v, const SlowFrame& s) { return v > s.ms; }), std::move(f));
    if (slow.size() > kSlowestKept) slow.pop_back();
}

bool Runtime::frame(double dt, bool draw_it) {
    const auto start = std::chrono::steady_clock::now();
    pump_->poll(world_->input());
    loaded_this_frame_ = false;
    world_->step(dt);
    if (recorder_) recorder_->frame(dt);
    // A minimised or hidden window shows nothing: its frames step the game (timers, the ads' clocks, sound)
    // and draw nothing; the first frame after it comes back is drawn whole.
    const bool hidden = pump_->paused() && !options_.headless;
    if (hidden) renderer_->invalidate();
    const bool drew = draw_it && !hidden && !loaded_this_frame_ && draw();
    if (drew) present();
    note_frame_time(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (warmer_ && options_.headless) {
        // A headless frame stands for 1/60 s: while sprites are still being rasterised ahead, it lasts that
        // long, as a windowed one would, so the scenes a script reaches find them made as a player's would.
        if (warmer_->done()) warmer_.reset();
        else warmer_->wait_for(engine::Clock::kFixedStep);
    }
    return drew;
}

void Runtime::run(long frames) {
    if (options_.headless) {
        for (long n = 0; (frames < 0 || n < frames) && !quit_requested(); ++n) frame(engine::Clock::kFixedStep);
        return;
    }
#ifdef __EMSCRIPTEN__
    run_in_browser();
    return;
#endif
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = engine::Clock::kFixedStep;
    for (long n = 0; (frames < 0 || n < frames) && !quit_requested(); ++n) {
        const bool drew = frame(dt);
        const bool input = pump_->take_activity();
        Uint64 now = SDL_GetPerformanceCounter();
        double spent = static_cast<double>(now - last) / freq;
        if (pump_->paused()) {
            // Minimised or hidden: sleep until an event, waking now and then to step the game.
            SDL_WaitEventTimeout(nullptr, kHiddenWakeMs);
            now = SDL_GetPerformanceCounter();
            spent = static_cast<double>(now - last) / freq;
        } else if (!drew && !input && world_->tweens().count() == 0) {
            // Nothing moves: wait for an event, waking now and then for timers.
            if (trim_when_idle_) give_back_memory();
            SDL_WaitEventTimeout(nullptr, kIdleWakeMs);
            now = SDL_GetPerformanceCounter();
            spent = static_cast<double>(now - last) / freq;
        } else if (spent < engine::Clock::kFixedStep - 0.001) {
            // Without vsync (software drawing) nothing else holds the loop to the display's pace.
            SDL_Delay(static_cast<Uint32>((engine::Clock::kFixedStep - spent) * 1000.0));
            now = SDL_GetPerformanceCounter();
            spent = static_cast<double>(now - last) / freq;
        }
        last = now;
        dt = std::clamp(spent, 0.0, 0.1);
    }
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: one step on each of its animation frames. This does not return: the caller's
// stack is unwound, so the runtime must live on the heap (run_in_page keeps it).
void Runtime::run_in_browser() {
    emscripten_set_main_loop_arg([](void* self) { static_cast<Runtime*>(self)->browser_frame(); }, this, 0, 1);
}

void Runtime::browser_frame() {
    const double now = emscripten_get_now() / 1000.0;
    const double dt = browser_last_frame_ > 0 ? std::clamp(now - browser_last_frame_, 0.0, 0.1) : engine::Clock::kFixedStep;
    browser_last_frame_ = now;
    frame(dt);
    if (!quit_requested()) return;
    // A page cannot close itself: keep what was saved and say so.
    save_prefs();
    emscripten_cancel_main_loop();
    EM_ASM({ Module.menderyClosed(); });
}
#endif

void Runtime::give_back_memory() {
    trim_when_idle_ = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool Runtime::draw() {
    engine::build_render_list(*world_, list_);
    return renderer_->draw(list_);
}

void Runtime::present() { display_->present(renderer_->stats().whole ? nullptr : &renderer_->drawn()); }

bool Runtime::screenshot(const fs::path& file) {
    // A window's back buffer keeps nothing between frames: the picture to read is drawn whole.
    if (!options_.headless) renderer_->invalidate();
    draw();
    const bool ok = display_->save_png(file);
    present();
    return ok;
}

json Runtime::dump() const {
    json d;
    d["scene"] = {{"index", world_->active_scene_index()}, {"name", world_->active_scene_name()}};
    d["time"] = {{"real", world_->clock().real_time()}, {"game", world_->clock().time()}};
    json prefs = json::object();
    for (auto& [k, v] : world_->prefs().all()) prefs[k] = v;
    d["prefs"] = prefs;
    for (const char* key : {"analytics", "ads"}) {
        auto it = dump_sections_.find(key);
        d[key] = it != dump_sections_.end() && it->second ? it->second() : json::array();
    }
    for (auto& [k, section] : dump_sections_)
        if (!d.contains(k) && section) d[k] = section();
    json log = json::array();
    for (auto& line : engine::Log::recent()) log.push_back({{"level", engine::to_string(line.level)}, {"text", line.text}});
    d["log"] = log;
    // Tests may have put in a device of their own.
    const auto* device = dynamic_cast<const engine::RecordingDevice*>(&world_->device());
    d["vibrations"] = device ? device->vibrations() : 0;
    d["urls"] = device ? json(device->urls()) : json::array();
    return d;
}

bool Runtime::write_dump(const fs::path& file) const {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        engine::Log::error("Cannot write the dump " + file.string());
        return false;
    }
    // A log line or a key with bytes that are not UTF-8 shows them replaced rather than losing the dump.
    out << dump().dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    out.close();  // a write that fails as it reaches the disk shows only here
    if (!out) engine::Log::error("Cannot write the dump " + file.string());
    return static_cast<bool>(out);
}

}  // namespace platform
