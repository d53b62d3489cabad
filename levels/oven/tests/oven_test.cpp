// The oven level on the real gameplay scene, played through real input up to the steps that carry most
// faults: the screws that lock the screwdriver, the inner box that turns from a tap target into a part to
// drag, its masks that count only while its stage shows, taps under the settings panel, a wrong drop, the
// last level's completion screen and its skip context.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/level_state.h"
#include "common/levels.h"
#include "common/walkthrough.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/store/preferences.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/levels/TapTrigger.h"
#include "game/mask/QuorinMasking.h"
#include "game/tools/itemdrag1.h"
#include "sdk/sdk.h"

namespace {

using engine::GameObject;

const std::string kRoot = "Levels/Oven";
// The oven is the last level unless the level list has one after it: then its panel offers Next and its
// play offers the skip, as any other level's does.
bool oven_is_last() { return test_support::level_manifest().find("oven")->last; }
const std::string kOpen = "Stage/Open/";
const std::string kFirstRub = "rub Levels/Oven/Stage/Closed/DirtWindow";
const std::string kOpenDoor = "tap Levels/Oven/Stage/Closed";
const std::string kFirstUnscrew = "drag Levels/Oven/Stage/Open/Screwdriver Levels/Oven/Stage/Open/OldNut0";
const std::string kBoxOut = "tap Levels/Oven/Stage/Open/InnerBox";
const std::string kBoxBack = "drag Levels/Oven/Stage/Open/InnerBox";
const std::string kFirstNewNut = "drag Levels/Oven/Stage/Open/NutsHolder/NewNut0";
const std::string kLastScrewIn = "drag Levels/Oven/Stage/Open/Screwdriver Levels/Oven/Stage/Open/Hole3";

class Oven : public walkthrough::GameTest {
protected:
    ::testing::AssertionResult play_to(const std::string& stop, bool through = false) {
        return walkthrough::play(*h, walkthrough::file("oven"), stop, through);
    }
    // Goes on from the line that starts with `from` up to (not including) the one that starts with `stop`.
    ::testing::AssertionResult play_on(const std::string& from, const std::string& stop) {
        return walkthrough::play_range(*h, walkthrough::file("oven"), from, stop);
    }
    GameObject& get(const std::string& path) { return h->get(kRoot + "/" + path); }
    int count() const { return level_state::count(h->world(), kRoot); }
    bool collider_on(GameObject& o) {
        auto* c = o.get_component<engine::BoxCollider2D>();
        return c && c->enabled();
    }
    bool hint(int slot) {
        GameObject* o = game::indications::instance->Indications.at(static_cast<std::size_t>(slot)).get();
        return o && o->active_self();
    }
    bool animating(GameObject& o) {
        auto* a = o.get_component<engine::Animator>();
        return a && a->enabled();
    }
    bool mask_on(const std::string& name) {
        return get("Stage/Closed/" + name).get_component<game::QuorinMasking>()->enabled();
    }
    static void expect_at(GameObject& o, float x, float y, const std::string& what) {
        EXPECT_NEAR(o.local_position().x, x, 1e-2f) << what;
        EXPECT_NEAR(o.local_position().y, y, 1e-2f) << what;
    }
};

TEST_F(Oven, TheScrewdriverIsLockedWhileANutTurnsAndTheNutKeepsItsTurn) {
    ASSERT_TRUE(play_to(kFirstUnscrew));
    EXPECT_EQ(count(), 8);
    GameObject& driver = get(kOpen + "Screwdriver");
    GameObject& nut = get(kOpen + "OldNut0");
    EXPECT_FALSE(collider_on(get(kOpen + "OldNut1"))) << "one nut at a time";

    h->drag(driver, nut);
    EXPECT_EQ(count(), 9);
    EXPECT_FALSE(collider_on(driver)) << "locked on the nut";
    EXPECT_FALSE(collider_on(nut));
    EXPECT_FALSE(hint(5));
    h->seconds(0.6);
    expect_at(driver, -5.28f, 3.75f, "on the nut");
    EXPECT_TRUE(animating(driver));
    EXPECT_TRUE(animating(nut));

    // Three seconds of turning after the landing; the nut falls with the turn it reached and the screwdriver
    // goes back.
    h->seconds(3.0);
    EXPECT_FALSE(animating(nut));
    EXPECT_FALSE(animating(driver));
    EXPECT_GT(std::abs(nut.local_rotation()), 1.0f) << "the nut keeps its pose";
    EXPECT_FALSE(collider_on(driver)) << "still locked on the way back";
    h->seconds(1.1);
    expect_at(nut, -2.68f, -12.29f, "the nut fell away");
    expect_at(driver, -6.21f, 0.19f, "the screwdriver rests");
    EXPECT_TRUE(collider_on(driver));
    EXPECT_TRUE(collider_on(get(kOpen + "OldNut1")));
    EXPECT_TRUE(hint(6));
    EXPECT_EQ(count(), 9);
}

TEST_F(Oven, TheInnerBoxTurnsFromATapTargetIntoAPartToDragBack) {
    ASSERT_TRUE(play_to(kBoxOut));
    GameObject& box = get(kOpen + "InnerBox");
    EXPECT_EQ(count(), 12);
    EXPECT_NE(box.get_component<game::TapTrigger>(), nullptr);
    EXPECT_EQ(box.get_component<game::itemdrag1>(), nullptr);

    ASSERT_TRUE(play_on(kBoxOut, kBoxBack));
    EXPECT_EQ(count(), 14);
    EXPECT_EQ(box.get_component<game::TapTrigger>(), nullptr) << "the tap handler is gone";
    ASSERT_NE(box.get_component<game::itemdrag1>(), nullptr);
    EXPECT_TRUE(box.compare_tag("tool2"));
    expect_at(box, 6.4f, -1.9f, "the box waits beside the oven");
    EXPECT_TRUE(collider_on(box));
    EXPECT_TRUE(hint(11));

    // Tapping it now opens nothing; dragging it into the oven puts it back and counts nothing.
    h->tap(box);
    h->seconds(0.6);
    expect_at(box, 6.4f, -1.9f, "a tap moves it nowhere");
    h->drag(box, get(kOpen + "LampPlace1"));
    EXPECT_FALSE(collider_on(box));
    h->seconds(0.6);
    expect_at(box, -0.06f, -0.52f, "back in the oven");
    EXPECT_EQ(count(), 14);
    EXPECT_FALSE(hint(11));
    h->seconds(1.1);
    expect_at(get(kOpen + "NutsHolder"), -0.07f, -3.95f, "the new nuts come");
    EXPECT_TRUE(hint(12));
}

TEST_F(Oven, AWrongDropSnapsBackAndCountsNothing) {
    ASSERT_TRUE(play_to(kFirstNewNut));
    EXPECT_EQ(count(), 14);
    GameObject& nut = get(kOpen + "NutsHolder/NewNut0");
    const engine::Vec3 home = nut.position();
    h->drag(nut, get(kOpen + "Hole1"));
    h->seconds(0.7);
    EXPECT_EQ(count(), 14);
    EXPECT_NEAR(nut.position().x, home.x, 1e-2f);
    EXPECT_NEAR(nut.position().y, home.y, 1e-2f);
    EXPECT_TRUE(collider_on(nut)) << "it can be picked up again";

    h->drag(nut, get(kOpen + "Hole0"));
    EXPECT_EQ(count(), 15);
    h->seconds(0.6);
    EXPECT_EQ(nut.parent(), &get(kOpen + "Hole0")) << "it sits in its hole";
    EXPECT_TRUE(collider_on(get(kOpen + "Hole1"))) << "the next hole opens";
    EXPECT_TRUE(hint(13));
}

TEST_F(Oven, ItsMasksCountOnlyWhileItsStageShows) {
    ASSERT_TRUE(play_to(kFirstRub, true));
    EXPECT_EQ(count(), 1) << "the window came clean";
    EXPECT_FALSE(mask_on("DirtWindow"));
    EXPECT_TRUE(mask_on("DirtPanel"));
    EXPECT_FALSE(hint(35));
    EXPECT_TRUE(hint(36));

    // A mask of the oven completes while its stage panel is hidden: the oven hears nothing, and no other
    // level does either.
    GameObject& stage = get("Stage");
    game::LevelState* oven = level_state::of(h->world(), kRoot);
    ASSERT_NE(oven, nullptr);
    const int phone_before = level_state::count(h->world(), "Levels/Phone");
    stage.set_active(false);
    oven->mask_completed();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(level_state::count(h->world(), "Levels/Phone"), phone_before) << "another level's count moved";
    stage.set_active(true);
    EXPECT_TRUE(mask_on("DirtPanel")) << "the hook did not run";

    oven->mask_completed();
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(mask_on("DirtPanel"));
    EXPECT_TRUE(mask_on("DirtHandle"));
}

// The door's tap opens it even under the settings panel; the inner box's tap waits for the panel to close.
struct TapCase {
    const char* stop;  // the walkthrough line of the tap
    const char* target;
    bool ignores_settings;
};

class OvenTaps : public Oven, public ::testing::WithParamInterface<TapCase> {};

TEST_P(OvenTaps, UnderTheSettingsPanel) {
    const TapCase& c = GetParam();
    ASSERT_TRUE(play_to(c.stop));
    GameObject& target = get(c.target);
    const engine::Vec3 before = target.local_position();
    EXPECT_TRUE(hint(4));

    game::MainMenu::settingPanelCheck = true;
    h->tap(target);
    h->seconds(0.3);
    EXPECT_EQ(!hint(4), c.ignores_settings);
    if (!c.ignores_settings) {
        EXPECT_EQ(target.local_position(), before) << "the tap while the panel is open moved it";
        EXPECT_TRUE(collider_on(target));
        game::MainMenu::settingPanelCheck = false;
        h->tap(target);
        EXPECT_FALSE(collider_on(target));
        EXPECT_FALSE(hint(4));
        h->seconds(1.6);
        EXPECT_GT(target.local_position().x, 60.0f) << "it slides out of the oven";
        EXPECT_TRUE(hint(9));
        EXPECT_TRUE(collider_on(get(kOpen + "LampPlace1")));
    } else {
        EXPECT_FALSE(target.active_self()) << "the closed door is gone";
        h->seconds(1.5);
        EXPECT_TRUE(get("Stage/Open").active_self());
        EXPECT_TRUE(hint(5));
    }
}

INSTANTIATE_TEST_SUITE_P(Oven, OvenTaps,
                         ::testing::Values(TapCase{kOpenDoor.c_str(), "Stage/Closed", true},
                                           TapCase{kBoxOut.c_str(), "Stage/Open/InnerBox", false}),
                         [](const auto& info) { return info.param.ignores_settings ? "Door" : "InnerBox"; });

TEST_F(Oven, TheLastScrewEndsTheLevelWithNextOnlyWhenALevelFollows) {
    ASSERT_TRUE(play_to(kLastScrewIn));
    EXPECT_EQ(count(), 21);
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    GameObject* panel = flow->Levelcomplete.get();
    ASSERT_NE(panel, nullptr);

    h->drag(get(kOpen + "Screwdriver"), get(kOpen + "Hole3"));
    EXPECT_EQ(count(), 22);
    // 0.5 s landing, 3 s turning, 1 s away, 1.5 s to the panel.
    h->seconds(5.8);
    EXPECT_FALSE(panel->active_in_hierarchy());
    expect_at(get(kOpen + "Screwdriver"), -44.36f, -0.87f, "the screwdriver left");
    EXPECT_GT(std::abs(get(kOpen + "Hole3/NewNut3").local_rotation()), 1.0f) << "the last nut stays turned";
    ASSERT_TRUE(h->run_until([&] { return panel->active_in_hierarchy(); }, 0.5));
    h->seconds(3);
    EXPECT_EQ(h->get("LevelComplete/Box/Next").active_self(), !oven_is_last()) << "Next only to a level that follows";
    EXPECT_TRUE(h->get("LevelComplete/Box/Selection").active_self());
    EXPECT_TRUE(h->get("LevelComplete/Box/Home").active_self());
    EXPECT_EQ(h->world().prefs().get_int("LevelS10", 0), 1);
}

TEST_F(Oven, RegistersItsSkipContextAndOffersTheSkipOnlyWhenALevelFollows) {
    ASSERT_TRUE(play_to(kFirstRub));
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "Oven");
    const bool last = oven_is_last();
    EXPECT_EQ(flow->skip_flow_active(), !last) << "a skip only to unlock the level that follows";
    EXPECT_EQ(h->get("Hud/SkipButton").active_self(), !last);
    if (last) {
        h->seconds(61);
        EXPECT_FALSE(flow->skip_popup_visible());
    }

    // Opening the door hides the copy on the door; the registered context is another copy's.
    ASSERT_TRUE(play_on(kFirstRub, "screenshot oven_open.png"));
    EXPECT_TRUE(get("Stage/Open").active_self());
    EXPECT_EQ(flow->current_skip_identifier(), "Oven");
}

}  // namespace
