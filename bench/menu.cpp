// The real main menu standing idle, headless, once the privacy notice was accepted and its entrance has
// played: what a frame costs while the player looks at it, beside a copy of one 1920 x 1080 screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/engine_types.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "platform/sdl/runtime.h"

namespace {

void BM_IdleMainMenu(benchmark::State& state) {
    engine::register_engine_types();
    game::register_game_types();
    platform::HarnessOptions o;
    o.draw_frames = true;
    platform::Harness h(o);
    h.load(1);
    h.seconds(1);
    if (auto* accept = h.find("Canvas/PrivacyPanel/Box/Accept")) h.click(*accept);
    h.seconds(4);  // the buttons' entrance and the panel going away
    long long redrawn = 0;
    for (auto _ : state) {
        h.frame();
        redrawn += h.runtime().renderer().stats().redrawn_pixels;
    }
    state.counters["redrawn_pixels"] = double(redrawn) / double(state.iterations());
}
BENCHMARK(BM_IdleMainMenu)->Unit(benchmark::kMicrosecond);

// Baseline: one screen's worth of pixels copied.
void BM_Baseline_CopyScreen(benchmark::State& state) {
    std::vector<std::uint32_t> a(1920 * 1080, 0xff336699u), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_CopyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
