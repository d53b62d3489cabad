// When the hand shows and when it does not: a level that does not teach waits the idle time, a touch
// starts the wait again, the skip offer hides it, and the settings panel's switch turns it off (and on)
// for good.
#include <gtest/gtest.h>

#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/flow/IdleHint.h"
#include "platform/sdl/harness.h"
#include "sdk/sdk.h"

namespace {

struct Level {
    platform::Harness h;
    game::IdleHint* hint = nullptr;

    // The walkthrough of `device` up to its first move inside the level (its screenshot line).
    explicit Level(const std::string& device) {
        walkthrough::register_types_once();
        sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
        EXPECT_TRUE(h.load(0));
        EXPECT_TRUE(walkthrough::play(h, walkthrough::file(device), "screenshot " + device + "_start.png"));
        hint = h.world().find_component<game::IdleHint>();
    }
    bool hand() const { return hint && hint->hand() && hint->hand()->active_in_hierarchy() && hint->shown(); }
    std::string shown_path() const { return hand() && hint->shown()->from ? hint->shown()->from->path() : ""; }
};

TEST(IdleHintTiming, ALevelThatDoesNotTeachWaitsTheIdleTimeAndATouchStartsItAgain) {
    Level l("laptop");
    ASSERT_NE(l.hint, nullptr);
    for (int round = 0; round < 2; ++round) {
        // A press on an empty corner of the mat is no step, but the player is there: the wait starts again.
        l.h.press({60, 540});
        l.h.frames(2);
        EXPECT_FALSE(l.hand()) << "while a finger is down";
        l.h.release();
        l.h.seconds(game::IdleHint::kDefaultDelay - 0.5);
        EXPECT_FALSE(l.hand()) << "before the idle time";
        l.h.seconds(1);
        ASSERT_TRUE(l.hand()) << "after the idle time";
        EXPECT_EQ(l.shown_path(), "Levels/Laptop/Cracked/CrackedScreen");
    }
}

TEST(IdleHintTiming, ThePhoneTeachesAtOnce) {
    Level l("phone");
    l.h.frames(10);
    ASSERT_TRUE(l.hand());
    EXPECT_EQ(l.shown_path(), "Levels/Phone/Glass");
}

TEST(IdleHintTiming, TheSettingsSwitchTurnsTheHandOffAndOnAndIsKept) {
    Level l("phone");
    l.h.frames(10);
    ASSERT_TRUE(l.hand());
    ASSERT_TRUE(l.h.click(l.h.get("Hud/Settings")));
    l.h.seconds(0.5);
    EXPECT_FALSE(l.hand()) << "not over the settings panel";
    ASSERT_TRUE(l.h.get("Overlay/SettingsPanel/Box/HintSwitch/On").active_in_hierarchy());
    ASSERT_TRUE(l.h.click(l.h.get("Overlay/SettingsPanel/Box/HintSwitch/On")));
    l.h.frames(2);
    EXPECT_EQ(l.h.world().prefs().get_int(game::IdleHint::kPreference, 1), 0);
    EXPECT_TRUE(l.h.get("Overlay/SettingsPanel/Box/HintSwitch/Off").active_in_hierarchy());
    ASSERT_TRUE(l.h.click(l.h.get("Overlay/SettingsPanel/Box/Close")));
    l.h.seconds(game::IdleHint::kDefaultDelay + 1);
    EXPECT_FALSE(l.hand()) << "hints off";

    ASSERT_TRUE(l.h.click(l.h.get("Hud/Settings")));
    l.h.seconds(0.5);
    ASSERT_TRUE(l.h.click(l.h.get("Overlay/SettingsPanel/Box/HintSwitch/Off")));
    l.h.frames(2);
    EXPECT_EQ(l.h.world().prefs().get_int(game::IdleHint::kPreference, 0), 1);
    ASSERT_TRUE(l.h.click(l.h.get("Overlay/SettingsPanel/Box/Close")));
    l.h.seconds(0.5);
    EXPECT_TRUE(l.hand()) << "hints on again";
}


TEST(IdleHintTiming, NoHandUnderTheSkipOffer) {
    Level l("phone");
    l.h.frames(10);
    ASSERT_TRUE(l.hand());
    ASSERT_TRUE(l.h.click(l.h.get("Hud/SkipButton")));
    engine::GameObject* no = nullptr;
    ASSERT_TRUE(l.h.run_until([&] { return (no = l.h.find("SkipOffer/Box/No")) && no->active_in_hierarchy(); }, 6));
    l.h.seconds(game::IdleHint::kDefaultDelay + 1);
    EXPECT_FALSE(l.hand()) << "under the offer";
    ASSERT_TRUE(l.h.click(*no));
    l.h.seconds(0.5);
    EXPECT_TRUE(l.hand()) << "the offer declined, the phone teaches on";
}

}  // namespace
