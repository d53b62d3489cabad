// The game in a window, the way a player's machine draws it (SDL_VIDEODRIVER picks the window system; unset,
// SDL's offscreen driver, whose accelerated renderer is Mesa's llvmpipe where EGL is installed): a frame of
// the phone level standing idle after its entrance, a frame of rubbing its dirt, and a frame of the idle main
// menu, each through every way of drawing a window (the label names the renderer), beside a copy of one
// 1920 x 1080 screen. The counter core_pct is the share of one core the frame costs at 60 frames a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "game/game_types.h"
#include "platform/sdl/display.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "platform/sdl/runtime.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

namespace fs = std::filesystem;

enum Scene { IdleLevel, Rubbing, IdleMenu };

// The phone walkthrough up to the first line starting with `stop`, without its screenshots.
std::string walkthrough_until(const std::string& stop) {
    std::ifstream in(platform::AssetPaths::built_in().walkthrough("phone"));
    std::string line, out;
    while (std::getline(in, line) && line.rfind(stop, 0) != 0)
        if (line.rfind("screenshot", 0) != 0) out += line + "\n";
    return out;
}

struct Window {
    fs::path data;
    std::unique_ptr<platform::Runtime> runtime;
    std::unique_ptr<platform::Harness> harness;

    Window(platform::RendererChoice choice, Scene scene) {
        data = fs::temp_directory_path() / ("mendery-bench-window-" + std::to_string(::getpid()));
        fs::create_directories(data);
        platform::RuntimeOptions o;
        o.headless = false;
        o.audio = false;
        o.data_dir = data;
        o.cache_dir = fs::temp_directory_path() / "mendery-bench-cache";  // kept between runs
        o.warm_raster_cache = false;
        o.renderer = choice;
        runtime = std::make_unique<platform::Runtime>(o);
        sdk::install(runtime->world(), {data, std::string(MENDERY_ASSETS_DIR) + "/config"});
        runtime->install_build_list();
        runtime->world().load_scene_now(0);
        harness = std::make_unique<platform::Harness>(*runtime, true);
        std::string script = walkthrough_until(scene == IdleMenu ? "click Canvas/Play" : scene == Rubbing ? "rub " : "screenshot phone_start");
        if (scene == IdleMenu) script += "wait 4\n";
        if (scene == IdleLevel) script += "wait 2\n";
        std::istringstream in(script);
        platform::ScriptRunner(*harness).run(in, "bench");
    }
    ~Window() {
        harness.reset();
        runtime.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
};

void BM_Window(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::register_engine_types();
    game::register_game_types();
    const auto choice = static_cast<platform::RendererChoice>(state.range(0));
    const auto scene = static_cast<Scene>(state.range(1));
    std::unique_ptr<Window> w;
    try {
        w = std::make_unique<Window>(choice, scene);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    platform::Harness& h = *w->harness;
    engine::GameObject* dirt = scene == Rubbing ? h.find("Levels/Phone/Inside/DirtTop") : nullptr;
    engine::Rect r{};
    if (dirt) {
        r = h.screen_bounds(*dirt);
        h.press({r.x + 0.2f * r.w, r.y + 0.5f * r.h});
    }
    long long drawn = 0;
    int step = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (dirt) {
            // Strokes back and forth across the dirt, 40 px a frame, drifting up and down.
            const float k = static_cast<float>(step % 24) / 12.0f;
            const float along = k <= 1 ? k : 2 - k;
            h.move_to({r.x + r.w * (0.1f + 0.8f * along), r.y + r.h * (0.3f + 0.4f * static_cast<float>((step / 24) % 3) / 2)});
            ++step;
        } else {
            h.frame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        drawn += h.runtime().renderer().stats().redrawn_pixels;
    }
    if (dirt) h.release();
    state.SetLabel(w->runtime->display().renderer_name());
    state.counters["core_pct"] = 100.0 * seconds / static_cast<double>(state.iterations()) * 60.0;
    state.counters["redrawn_px"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

void Args(benchmark::internal::Benchmark* b) {
    for (int scene : {IdleLevel, Rubbing, IdleMenu})
        for (auto c : {platform::RendererChoice::Auto, platform::RendererChoice::Compose, platform::RendererChoice::Software,
                       platform::RendererChoice::Accelerated})
            b->Args({static_cast<int>(c), scene});
    b->ArgNames({"renderer", "scene"});
}
// Rubbing a few seconds at most: the dirt comes clean after that.
BENCHMARK(BM_Window)->Apply(Args)->Iterations(180)->Unit(benchmark::kMillisecond);

// Baseline: one screen's worth of pixels copied.
void BM_Baseline_CopyScreen(benchmark::State& state) {
    std::vector<std::uint32_t> a(1920 * 1080, 0xff336699u), b(a.size());
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["core_pct"] = 100.0 * seconds / static_cast<double>(state.iterations()) * 60.0;
}
BENCHMARK(BM_Baseline_CopyScreen)->Unit(benchmark::kMillisecond);

}  // namespace
