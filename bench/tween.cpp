// 10 000 running tweens advanced one frame, beside a plain loop doing the same interpolation.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace {

constexpr int kTweens = 10000;

void BM_TweenUpdate(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kTweens; ++i) {
        auto& o = world.create_object("o");
        // At 1e-6 s a frame a 1e9 s duration is never used up, so no tween completes and every
        // measured frame advances all kTweens.
        world.tweens().move_local(o, {float(i), 1, 0}, 1e9f).set_ease(engine::Ease::OutQuad);
    }
    engine::Clock clock;
    clock.advance(engine::Clock::kFixedStep);
    // Done outside the timed loop, so the cost of starting the tweens stays out of the per-frame
    // figure.
    world.tweens().update(clock);  // start them
    for (auto _ : state) {
        clock.advance(1e-6);
        world.tweens().update(clock);
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    // The rate divides the count by the elapsed seconds and kInvert turns that into seconds per
    // tween: 10 000 tweens in 50 us give 5e-9, printed as 5n.
    state.counters["ns_per_tween"] = benchmark::Counter(
        double(state.iterations()) * kTweens, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdate);

// Baseline: the eased lerp over plain structs.
void BM_PlainLerpBaseline(benchmark::State& state) {
    struct Item {
        engine::Vec3 from, to, pos;
        float elapsed, duration;
    };
    std::vector<Item> items(kTweens);
    for (int i = 0; i < kTweens; ++i) items[i] = {{}, {float(i), 1, 0}, {}, 0, 1e9f};
    for (auto _ : state) {
        for (auto& it : items) {
            it.elapsed += 1e-6f;
            const float p = engine::apply_ease(engine::Ease::OutQuad, it.elapsed / it.duration);
            it.pos = engine::lerp(it.from, it.to, p);
        }
        // Nothing reads the results, so without this the compiler could drop the interpolation
        // being measured.
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["ns_per_tween"] = benchmark::Counter(
        double(state.iterations()) * kTweens, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLerpBaseline);

}  // namespace
