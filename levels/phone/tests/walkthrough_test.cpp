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
#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "game/ads/MaxSdkManager.h"
#include "game/tools/BrushScript.h"
#include "game/flow/changescene.h"
#include "phone_stage.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

using nlohmann::json;

const std::string kWalkthrough = walkthrough::file("phone");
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

// Plays the walkthrough up to (and with `through`, including) the first line that starts with `stop`; its
// pictures are for the executable's run. False when the script failed or has no such line.
::testing::AssertionResult play_until(platform::Harness& h, const std::string& stop, bool through) {
    std::ifstream file(kWalkthrough);
    if (!file) return ::testing::AssertionFailure() << "no " << kWalkthrough;
    std::string line, lines;
    bool found = false;
    while (!found && std::getline(file, line)) {
        found = line.rfind(stop, 0) == 0;
        if ((!found || through) && line.rfind("screenshot", 0) != 0) lines += line + "\n";
    }
    if (!found) return ::testing::AssertionFailure() << "the walkthrough has no line \"" << stop << "\"";
    std::istringstream in(lines);
    platform::ScriptRunner runner(h);
    const platform::ScriptResult r = runner.run(in, kWalkthrough);
    if (!r.ok) return ::testing::AssertionFailure() << "line " << r.line << ": " << r.message;
    return ::testing::AssertionSuccess();
}

TEST(PhoneWalkthrough, PlaysFromTheSelectionScreenToTheLevelCompletePanel) {
    phone_test::register_types_once();
    platform::Harness h;
    ASSERT_TRUE(h.load(0));
    engine::World& w = h.world();
    ASSERT_TRUE(play_until(h, kLastMove, true));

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

// The third area is cleaned while the brush is still in the hand: the brush leaves and hides, and its
// cleaning loop (played through the menu's loop source) falls silent with it.
TEST(PhoneWalkthrough, TheBrushFallsSilentWhenItLeavesInTheHand) {
    phone_test::register_types_once();
    platform::Harness h;
    ASSERT_TRUE(h.load(0));
    ASSERT_TRUE(play_until(h, "rub Levels/Phone/Inside/DirtBottom", false));
    engine::GameObject& brush = h.get("Levels/Phone/Tools/Brush");
    auto* sound = brush.get_component<game::BrushScript>();
    ASSERT_NE(sound, nullptr);
    const engine::Vec2 dirt = engine::Camera::main(h.world())->world_to_screen(h.get("Levels/Phone/Inside/DirtBottom").position());
    h.press(h.screen_point(brush));
    bool heard = false;
    for (int i = 0; i < 600 && brush.active_in_hierarchy(); ++i) {
        h.move_to({dirt.x + static_cast<float>(i % 20 - 10) * 15, dirt.y + static_cast<float>((i / 20) % 7 - 3) * 25});
        heard = heard || (sound->loopSource && sound->loopSource->is_playing());
    }
    EXPECT_TRUE(heard) << "the brush sounds while it rubs";
    EXPECT_FALSE(brush.active_in_hierarchy()) << "the cleaning ended with the brush in the hand";
    h.release();
    h.seconds(0.5);
    ASSERT_TRUE(sound->loopSource);
    EXPECT_FALSE(sound->loopSource->is_playing());
}

}  // namespace
