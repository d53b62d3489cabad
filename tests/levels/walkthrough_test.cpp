// Every device level's walkthrough, played through the real input path from a fresh data folder to the
// level-complete panel: the next level unlocked and stored, the completion in analytics, the interstitial
// asked 4 s after the panel, and not one error line on the way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/ads/MaxSdkManager.h"
#include "game/flow/changescene.h"
#include "game/game_types.h"
#include "engine/core/engine_types.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

struct LevelRun {
    const char* device;  // assets/walkthroughs/<device>.txt
    int number;          // the level's number on its tile (index + 1)
};

// One row per finished level.
const LevelRun kLevels[] = {
    {"phone", 1},
    {"laptop", 2},
};

void register_types_once() {
    static const bool done = [] {
        engine::register_engine_types();
        game::register_game_types();
        return true;
    }();
    (void)done;
}

std::string walkthrough(const LevelRun& run) {
    return std::string(MENDERY_ASSETS_DIR) + "/walkthroughs/" + run.device + ".txt";
}

// The script without its screenshot lines: the pictures are for the executable's runs.
::testing::AssertionResult play(platform::Harness& h, const std::string& file) {
    std::ifstream in(file);
    if (!in) return ::testing::AssertionFailure() << "no " << file;
    std::string line, lines;
    while (std::getline(in, line)) lines += (line.rfind("screenshot", 0) == 0 ? "" : line) + "\n";
    std::istringstream script(lines);
    platform::ScriptRunner runner(h);
    const platform::ScriptResult r = runner.run(script, file);
    if (!r.ok) return ::testing::AssertionFailure() << file << ":" << r.line << ": " << r.message;
    return ::testing::AssertionSuccess();
}

bool completed_in_analytics(engine::World& w, const std::string& stage) {
    for (const auto& e : sdk::analytics_log(w))
        if (e.value("call", "") == "ProgressionEvent" && e.value("status", "") == "Completed" &&
            e.value("stage", "") == stage)
            return true;
    return false;
}

std::string interstitial_location(engine::World& w) {
    auto* ads = game::MaxSdkManager::instance(w);
    return ads ? ads->interstitialAdLocation : "";
}

class LevelWalkthrough : public ::testing::TestWithParam<LevelRun> {};

TEST_P(LevelWalkthrough, FinishesTheLevelThroughRealInput) {
    register_types_once();
    const LevelRun run = GetParam();
    const std::string n = std::to_string(run.number);
    engine::LogCapture log;
    platform::Harness h;
    ASSERT_TRUE(h.load(0));
    engine::World& w = h.world();
    const std::string placement = "Level" + n + "_Complete";
    // When the panel first shows and when the interstitial is asked for, wherever the script is then.
    double shown = -1, asked = -1;
    h.on_frame([&] {
        auto* cs = game::changescene::instance.get();
        engine::GameObject* panel = cs ? cs->Levelcomplete.get() : nullptr;
        if (shown < 0 && panel && panel->active_in_hierarchy()) shown = w.clock().real_time();
        if (asked < 0 && interstitial_location(w) == placement) asked = w.clock().real_time();
    });
    ASSERT_TRUE(play(h, walkthrough(run)));
    ASSERT_TRUE(h.run_until([&] { return asked >= 0; }, 10.0)) << "no interstitial \"" << placement << "\"";
    h.on_frame({});

    ASSERT_GE(shown, 0) << "no level-complete panel";
    EXPECT_EQ(w.prefs().get_int("LevelS" + n, 0), 1) << "the next level is unlocked";
    EXPECT_TRUE(completed_in_analytics(w, "Level" + n)) << "\"Level" << n << "\" completed in analytics";
    EXPECT_NEAR(asked - shown, 4.0, 0.1) << "the interstitial is asked 4 s after the panel";

    for (const engine::LogLine& l : log.lines())
        EXPECT_NE(l.level, engine::LogLevel::Error) << "error line: " << l.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWalkthrough, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.device); });

}  // namespace
