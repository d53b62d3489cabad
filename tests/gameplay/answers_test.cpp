// What the shell answers inside a level: the back key opens the settings panel and closes it again, on the
// skip offer it answers No, the timed offer never opens under a finger that is still down, and a locked tile
// says which repair opens it.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "game/app/MainMenu.h"
#include "gameplay_world.h"

namespace {

using namespace gameplay_test;

void open_phone(Game& g) {
    g.world.prefs().set_int("firsttime", 1);
    ASSERT_TRUE(g.open_gameplay());
    g.harness.seconds(5);
    ASSERT_TRUE(g.harness.click(g.get("Selection/UI/Levels/Level1")));
    g.harness.seconds(1.5);
}

TEST(LevelAnswers, BackKeyOpensTheSettingsPanelAndClosesIt) {
    Game g;
    open_phone(g);
    g.harness.key(engine::Key::Escape);
    g.harness.seconds(0.5);
    EXPECT_TRUE(game::MainMenu::settingPanelCheck);
    EXPECT_TRUE(g.active("Overlay/SettingsPanel"));
    EXPECT_EQ(g.world.time_scale(), 0.0f) << "the level waits behind the panel";

    g.harness.key(engine::Key::Escape);
    g.harness.frames(2);
    EXPECT_FALSE(game::MainMenu::settingPanelCheck);
    EXPECT_FALSE(g.active("Overlay/SettingsPanel"));
    EXPECT_EQ(g.world.time_scale(), 1.0f);
}

TEST(LevelAnswers, BackKeyOnTheSkipOfferAnswersNo) {
    Game g;
    open_phone(g);
    engine::GameObject& popup = g.root("SkipOffer");
    ASSERT_TRUE(g.harness.run_until([&] { return popup.active_self(); }, 61));
    g.harness.key(engine::Key::Escape);
    g.harness.frames(2);
    EXPECT_FALSE(popup.active_self()) << "closed as its No closes it";
    EXPECT_FALSE(game::MainMenu::settingPanelCheck) << "and nothing else opened";
    EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 0);
    const double declined = g.world.clock().real_time();
    ASSERT_TRUE(g.harness.run_until([&] { return popup.active_self(); }, 61));
    EXPECT_NEAR(g.world.clock().real_time() - declined, 60.0, 0.1) << "the offer's minute starts again";
}

TEST(LevelAnswers, SkipOfferWaitsForTheFingerToLift) {
    Game g;
    open_phone(g);
    engine::GameObject& popup = g.root("SkipOffer");
    const double started = g.world.clock().real_time() - 1.5;
    g.harness.seconds(57);
    // A stroke that is still going on when the minute is up, on an empty part of the mat.
    g.harness.press({300, 300});
    for (int i = 0; i < 4 * 60; ++i) g.harness.move_to({300.0f + static_cast<float>(i % 40), 300});
    EXPECT_GT(g.world.clock().real_time() - started, 61.0);
    EXPECT_FALSE(popup.active_self()) << "not under a finger that is down";
    g.harness.release();
    g.harness.frames(1);
    EXPECT_TRUE(popup.active_self()) << "once it lifts";
}

TEST(LevelAnswers, ALockedTileSaysWhichRepairOpensIt) {
    Game g;
    g.world.prefs().set_int("firsttime", 1);
    g.world.prefs().set_int("LevelS1", 1);  // the phone done: the laptop is open, the television is not
    ASSERT_TRUE(g.open_gameplay());
    g.harness.seconds(5);
    EXPECT_FALSE(g.active("Selection/UI/LockNote"));
    g.harness.click(g.get("Selection/UI/Levels/Level3"));
    g.harness.frames(1);
    ASSERT_TRUE(g.active("Selection/UI/LockNote"));
    const auto* text = g.get("Selection/UI/LockNote/Message").get_component<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Repair the Laptop to open the Television");
    EXPECT_TRUE(g.active("Selection/UI/Levels")) << "the locked level does not start";

    // An open tile says nothing; the note goes after a few seconds.
    g.harness.seconds(3.1);
    EXPECT_FALSE(g.active("Selection/UI/LockNote"));
    g.harness.click(g.get("Selection/UI/Levels/Level2"));
    g.harness.frames(1);
    EXPECT_FALSE(g.active("Selection/UI/LockNote"));
}

}  // namespace
