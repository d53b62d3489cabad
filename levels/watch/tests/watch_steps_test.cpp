// The steps of the watch level that carry most faults, played on the level's own scene file through the real
// input path: the tap that sets the count, the eleven broken parts, both ways of fitting the eleven new
// parts, the cap and the last part, and the completion that offers no Next after the last level.
#include <gtest/gtest.h>

#include <string>

#include "levels/level_stage.h"

using engine::Vec3;
using level_test::expect_at;

namespace {

const char* const kNames[] = {"barrel", "centre", "jewel1", "third",  "pinion", "jewel2",
                              "fourth", "crown",  "jewel3", "escape", "balance"};
const engine::Vec2 kToolIn{4.0f, -3.71f};

class WatchStage : public level_test::LevelStage {
public:
    WatchStage() : LevelStage("Watch") {}

    static std::string broken(int i) { return std::string("Inside/Broken_") + kNames[i]; }
    static std::string part(int i) { return std::string("Inside/Holder/Part_") + kNames[i]; }
    static std::string slot(int i) { return "Inside/Slot" + std::to_string(i); }

    void open_up() {
        tap("Front/Screen");
        seconds(2.6);  // four legs of the screen, 0.2 s, the tray coming in
    }
    void empty_the_movement() {
        for (int i = 0; i < 11; ++i) {
            carry(broken(i), "Inside/Tray");
            seconds(0.6);
        }
        seconds(2.2);  // the tray leaves, the holder comes
    }
    void fit(int i) {
        carry(part(i), slot(i));
        seconds(0.6);
    }
};

TEST(WatchSteps, TheTapSetsTheCountToTwoAndTheFirstPartMakesThree) {
    WatchStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.collider_on("Front/Screen"));
    s.tap("Front/Screen");
    EXPECT_FALSE(s.hint(0));
    EXPECT_FALSE(s.collider_on("Front/Screen"));
    EXPECT_TRUE(s.effect_playing(7));
    EXPECT_EQ(s.count(), 0) << "the count is set when the screen is gone";
    s.seconds(1.25);
    EXPECT_EQ(s.count(), 2);
    EXPECT_TRUE(s.at("Front").active_self()) << "the inside opens 0.2 s later";
    s.seconds(0.25);
    EXPECT_FALSE(s.at("Front").active_self());
    EXPECT_TRUE(s.at("Inside").active_self());
    s.seconds(1.05);
    expect_at(s.at("Inside/Tray"), kToolIn.x, kToolIn.y, "tray in");
    EXPECT_TRUE(s.collider_on(WatchStage::broken(0)));
    EXPECT_TRUE(s.hint(3));
    s.carry(WatchStage::broken(0), "Inside/Tray");
    EXPECT_EQ(s.count(), 3);
}

// The tray keeps its collider for all eleven; each part opens the next and moves its hint on; the last one
// sends the tray away and brings the holder, and every new part and slot opens at once.
TEST(WatchSteps, ElevenBrokenPartsIntoTheTray) {
    WatchStage s;
    s.open_up();
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.collider_on(WatchStage::broken(i)));
        if (i + 1 < 11) {
            EXPECT_FALSE(s.collider_on(WatchStage::broken(i + 1)));
        }
        EXPECT_TRUE(s.hint(3 + i));
        s.carry(WatchStage::broken(i), "Inside/Tray");
        EXPECT_EQ(s.count(), 3 + i);
        EXPECT_FALSE(s.hint(3 + i));
        EXPECT_TRUE(s.collider_on("Inside/Tray"));
        s.seconds(0.6);
        EXPECT_EQ(s.at(WatchStage::broken(i)).parent(), &s.at("Inside/Tray"));
    }
    EXPECT_EQ(s.count(), 13);
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(s.collider_on(WatchStage::part(i)));
    s.seconds(2.1);
    EXPECT_GT(s.at("Inside/Tray").local_position().x, 40.0f);
    expect_at(s.at("Inside/Holder"), kToolIn.x, kToolIn.y, "holder in");
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(s.collider_on(WatchStage::part(i))) << i;
        EXPECT_TRUE(s.collider_on(WatchStage::slot(i))) << i;
    }
}

// Each part into its own slot, in any order; `check` waits for the eleventh, then the holder leaves and the
// cap comes, and only then can the cap be taken.
TEST(WatchSteps, SlotWayTakesThePartsInAnyOrder) {
    WatchStage s;
    s.open_up();
    s.empty_the_movement();
    for (int i = 10; i >= 0; --i) {
        SCOPED_TRACE(i);
        const Vec3 spot = s.grip(WatchStage::slot(i));
        s.fit(i);
        EXPECT_EQ(s.count(), 24 - i);
        EXPECT_FALSE(s.collider_on(WatchStage::slot(i)));
        EXPECT_EQ(s.at(WatchStage::part(i)).parent(), &s.at(WatchStage::slot(i)));
        const Vec3 at = s.at(WatchStage::part(i)).position();
        EXPECT_NEAR(at.x, spot.x, 1e-3) << "lands on its slot";
        EXPECT_NEAR(at.y, spot.y, 1e-3);
        if (i > 0) {
            EXPECT_NEAR(s.at("Inside/Holder").local_position().x, kToolIn.x, 1e-4) << "the holder stays";
            EXPECT_FALSE(s.collider_on("Dial"));
        }
    }
    s.seconds(1.45);
    EXPECT_GT(s.at("Inside/Holder").local_position().x, 40.0f);
    expect_at(s.at("Dial"), 4.51f, -1.09f, "the cap waits beside the watch");
    EXPECT_TRUE(s.collider_on("Dial"));
}

// The same scene with the other way's tags: every part is "newbutton" and every slot "collider3". Whichever
// target a part hits, it lands on the spot of the count; the eleventh ends the stretch through its own step.
TEST(WatchSteps, TargetWayLandsByTheCountWhicheverTargetIsHit) {
    WatchStage s;
    for (int i = 0; i < 11; ++i) {
        s.at(WatchStage::part(i)).set_tag("newbutton");
        s.at(WatchStage::slot(i)).set_tag("collider3");
    }
    s.open_up();
    s.empty_the_movement();
    const engine::Vec2 lands[] = {{-5.3f, 3.8f},     {-2.905f, 3.757f}, {-2.917f, 3.19f}, {-5.3f, 3.316f},
                                  {-2.903f, 2.611f}, {-5.268f, 2.707f}, {-4.003f, 2.037f}, {-5.143f, 4.953f},
                                  {-4.11f, 4.95f},   {-3.079f, 4.95f},  {-4.15f, 3.42f}};
    // Each part is carried toward a live target away from its own, across the others: the first it meets
    // takes it, and the landing follows the count all the same.
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        bool was_on[11];
        for (int j = 0; j < 11; ++j) was_on[j] = s.collider_on(WatchStage::slot(j));
        int aim = (i + 3) % 11;
        while (!was_on[aim]) aim = (aim + 1) % 11;
        ASSERT_TRUE(s.drop_on(WatchStage::part(i), WatchStage::slot(aim)));
        EXPECT_EQ(s.count(), 14 + i);
        int taker = -1;
        for (int j = 0; j < 11; ++j)
            if (was_on[j] && !s.collider_on(WatchStage::slot(j))) taker = j;
        ASSERT_GE(taker, 0) << "the target that took the part switches itself off";
        s.seconds(0.55);
        const Vec3 at = s.at(WatchStage::part(i)).position();
        EXPECT_NEAR(at.x, kToolIn.x + lands[i].x, 1e-3);
        EXPECT_NEAR(at.y, kToolIn.y + lands[i].y, 1e-3);
        EXPECT_EQ(s.at(WatchStage::part(i)).parent(), &s.at(WatchStage::slot(taker)));
        // The next slot's target and part are switched on again after each landing.
        const int next = i < 10 ? i + 1 : 10;
        EXPECT_TRUE(s.collider_on(WatchStage::slot(next)));
    }
    EXPECT_EQ(s.sorting_order(WatchStage::part(10)), 2);
    s.seconds(1.5);
    EXPECT_GT(s.at("Inside/Holder").local_position().x, 40.0f);
    expect_at(s.at("Dial"), 4.51f, -1.09f, "the cap comes");
    EXPECT_FALSE(s.collider_on("Dial")) << "this way opens no cap";
}

// The cap lands and brings the last part; the last part is the last step, 1.5 s before the panel.
TEST(WatchSteps, TheCapThenTheLastPart) {
    WatchStage s;
    s.open_up();
    s.empty_the_movement();
    for (int i = 0; i < 11; ++i) s.fit(i);
    s.seconds(1.5);
    s.carry("Dial", "Inside/Center");
    EXPECT_EQ(s.count(), 24) << "the cap changes no count";
    EXPECT_EQ(s.sorting_order("Dial"), 32);
    s.seconds(0.5);
    expect_at(s.at("Dial"), -0.09f, -0.05f, "the cap on the movement");
    EXPECT_TRUE(s.hint(1)) << "the last part's hint comes with it";
    s.seconds(0.55);
    expect_at(s.at("Final/Glass"), 4.49f, -1.25f, "the last part waits");
    ASSERT_TRUE(s.drop_on("Final/Glass", "Inside/Center"));
    EXPECT_EQ(s.count(), 25);
    EXPECT_EQ(s.sorting_order("Final/Glass"), 35);
    EXPECT_FALSE(s.hint(1));
    s.seconds(0.5);
    expect_at(s.at("Final/Glass"), -0.08f, 0.01f, "the glass on the watch");
    s.seconds(1.3);
    EXPECT_FALSE(s.completed());
    s.seconds(0.3);
    EXPECT_TRUE(s.completed());
    EXPECT_TRUE(s.effect_playing(0));
}

// With the last level's panel up the completion offers Selection and Home but no Next; otherwise Next stays.
TEST(WatchSteps, CompletionHidesNextWhileTheLastLevelIsActive) {
    for (bool last : {true, false}) {
        SCOPED_TRACE(last);
        WatchStage s;
        s.at("Oven").set_active(last);
        s.at("Inside/Center").send_message("LevelcompleteActive");
        EXPECT_TRUE(s.completed());
        EXPECT_EQ(s.at("LevelComplete/Next").active_self(), !last);
        EXPECT_EQ(s.at("LevelComplete/Home").active_self(), last);
        EXPECT_EQ(s.at("LevelComplete/Selection").active_self(), last);
        EXPECT_EQ(game::changescene::instance->current_skip_identifier(), "");
    }
}

TEST(WatchSteps, TheSkipOfferRunsUnderItsContext) {
    WatchStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "Watch");
    s.open_up();
    EXPECT_EQ(flow->current_skip_identifier(), "Watch") << "the copies inside register when it opens";
    flow->success();
    EXPECT_TRUE(s.completed());
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_EQ(s.count(), 2) << "no more steps were played";
}

TEST(WatchSteps, AWrongDropSnapsBack) {
    WatchStage s;
    s.open_up();
    const Vec3 home = s.at(WatchStage::broken(0)).position();
    s.carry(WatchStage::broken(0), "Inside/Center");
    s.seconds(0.6);
    EXPECT_EQ(s.count(), 2);
    EXPECT_EQ(s.at(WatchStage::broken(0)).position(), home);
    EXPECT_TRUE(s.collider_on(WatchStage::broken(0)));
}

TEST(WatchSteps, TapsAndPressesIgnoredWhileTheSettingsPanelIsOpen) {
    WatchStage s;
    const Vec3 screen = s.at("Front/Screen").position();
    game::MainMenu::settingPanelCheck = true;
    s.tap("Front/Screen");
    s.seconds(2.6);
    EXPECT_EQ(s.at("Front/Screen").position(), screen);
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.hint(0));
    game::MainMenu::settingPanelCheck = false;
    s.open_up();
    game::MainMenu::settingPanelCheck = true;
    s.carry(WatchStage::broken(0), "Inside/Tray");
    game::MainMenu::settingPanelCheck = false;
    s.seconds(0.6);
    EXPECT_EQ(s.count(), 2) << "the part was never picked up";
}

}  // namespace
