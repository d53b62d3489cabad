// The phone walkthrough script, played from the splash screen through the menu and the selection screen to
// the level-complete panel, in a headless game on a fresh data folder.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/ads/MaxSdkManager.h"
#include "game/flow/changescene.h"
#include "phone_stage.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

using nlohmann::json;

constexpr const char* kWalkthrough = MENDERY_ASSETS_DIR "/walkthroughs/phone.txt";
constexpr const char* kLastMove = "drag Levels/Phone/NewScreen";

bool level_completed(engine::World& w) {
    for (const auto& e : sdk::analytics_log(w))
        if (e.value("call", "") == "ProgressionEvent" && e.value("status", "") == "Completed" &&
            e.value("stage", "") == "Level1")
            return true;
    return false;
}

bool interstitial_requested(engine::World& w) {
    auto* ads = game::MaxSdkManager::instance(w);
    return ads && ads->interstitialAdLocation == "Level1_Complete";
}

TEST(PhoneWalkthrough, PlaysFromTheSelectionScreenToTheLevelCompletePanel) {
    phone_test::register_types_once();
    platform::Harness h;
    ASSERT_TRUE(h.load(0));
    engine::World& w = h.world();

    // The script up to the last move of the level (its pictures are for the executable's run).
    std::ifstream file(kWalkthrough);
    ASSERT_TRUE(file) << kWalkthrough;
    std::string line, lines;
    bool last = false;
    while (!last && std::getline(file, line)) {
        last = line.rfind(kLastMove, 0) == 0;
        if (line.rfind("screenshot", 0) != 0) lines += line + "\n";
    }
    ASSERT_TRUE(last) << "the walkthrough ends the level with \"" << kLastMove << "\"";
    std::istringstream in(lines);
    platform::ScriptRunner runner(h);
    const platform::ScriptResult r = runner.run(in, kWalkthrough);
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.message;

    // The closing piece lands; 1.5 s later the panel, and 4 s after that the interstitial.
    ASSERT_TRUE(game::changescene::instance);
    engine::GameObject* panel = game::changescene::instance->Levelcomplete.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->active_in_hierarchy());
    ASSERT_TRUE(h.run_until([&] { return panel->active_in_hierarchy(); }, 3.0)) << "no level-complete panel";
    h.frame();  // the panel's first frame does the bookkeeping
    const double shown = w.clock().real_time();
    EXPECT_EQ(w.prefs().get_int("LevelS1", 0), 1) << "the next level is unlocked";
    EXPECT_TRUE(level_completed(w)) << "\"Level1\" completed reached analytics";
    EXPECT_FALSE(interstitial_requested(w));
    ASSERT_TRUE(h.run_until([&] { return interstitial_requested(w); }, 6.0)) << "no interstitial \"Level1_Complete\"";
    EXPECT_NEAR(w.clock().real_time() - shown, 4.0, 0.05);
}

}  // namespace
