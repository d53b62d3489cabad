// A world frame that writes a preference and an analytics event, so both are committed before the next
// frame, beside the same frame without writes. The difference is what committing every frame costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "sdk/analytics/analytics.h"
#include "sdk/sdk.h"

namespace {

namespace fs = std::filesystem;

struct StoreWorld {
    fs::path dir;
    engine::World world;
    StoreWorld() {
        std::string templ = (fs::temp_directory_path() / "mendery-bench-XXXXXX").string();
        dir = mkdtemp(templ.data());
        world.set_preferences(engine::Preferences::open(dir / "prefs.sqlite3"));
        sdk::install(world, {dir, {}});
        world.step();
    }
    ~StoreWorld() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_FrameWithoutWrites(benchmark::State& state) {
    StoreWorld s;
    for (auto _ : state) s.world.step();
}
BENCHMARK(BM_FrameWithoutWrites);

void BM_FrameCommittingAPreference(benchmark::State& state) {
    StoreWorld s;
    int n = 0;
    for (auto _ : state) {
        s.world.prefs().set_int("CompleteLevels", ++n);
        s.world.step();
    }
}
BENCHMARK(BM_FrameCommittingAPreference);

void BM_FrameCommittingAPreferenceAndAnEvent(benchmark::State& state) {
    StoreWorld s;
    int n = 0;
    for (auto _ : state) {
        s.world.prefs().set_int("CompleteLevels", ++n);
        sdk::Analytics::of(s.world).custom_event("LevelCompleted");
        s.world.step();
    }
}
BENCHMARK(BM_FrameCommittingAPreferenceAndAnEvent);

}  // namespace
