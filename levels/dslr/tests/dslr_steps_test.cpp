// The steps of the DSLR camera level that carry most faults, played on the level's own scene file through
// the real input path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/level_state.h"
#include "dslr_stage.h"
#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/changescene.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

using namespace dslr_test;
using engine::Vec3;

namespace {

void expect_near(engine::Vec2 p, float x, float y, const std::string& what) {
    EXPECT_NEAR(p.x, x, 2e-3) << what;
    EXPECT_NEAR(p.y, y, 2e-3) << what;
}

// Mesh collider, painter and watcher of a dust mask, all on or all off.
int mask_parts_on(engine::GameObject& m) {
    return int(m.get_component<engine::MeshCollider>()->enabled()) +
           int(m.get_component<game::QuorinMasking>()->enabled()) + int(m.get_component<game::terynaam>()->enabled());
}

int sorting_order(engine::GameObject& o) { return o.get_component<engine::SpriteRenderer>()->sorting_order(); }

TEST(DslrSteps, StartsWithTheCrackedLensToTap) {
    DslrStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.masks(), 0);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.collider_on(kLens));
    EXPECT_FALSE(s.collider_on(kNewLens));
    EXPECT_FALSE(s.collider_on(kCover));
    EXPECT_EQ(mask_parts_on(s.at(mask(0))), 0) << "the first mask lies under the closed cover";
    EXPECT_EQ(mask_parts_on(s.at(mask(1))), 0);
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(s.collider_on(broken(i))) << broken(i);
    auto* camera = s.world.find_component<game::Dslrcamera>();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->targetPositions.size(), 36u);
}

// The cracked lens wobbles off in four legs; only then does the new lens come, and it fits with a jump
// that opens the cover's tap. No step is counted.
TEST(DslrSteps, TheLensIsTappedOffAndTheNewOneFitted) {
    DslrStage s;
    const engine::Vec2 fresh_home = s.local(kNewLens);
    s.tap(kLens);
    EXPECT_FALSE(s.collider_on(kLens)) << "tapped once";
    EXPECT_FALSE(s.hint(0));
    const engine::Vec2 legs[] = {{0.03f, 1.35f}, {0.03f, -1.06f}, {-2.89f, -0.36f}, {38.48f, -0.23f}};
    std::size_t reached = 0;
    for (int f = 0; f < 120 && reached < 4; ++f) {
        const engine::Vec2 p = s.local(kLens);
        if (std::abs(p.x - legs[reached].x) < 1e-4f && std::abs(p.y - legs[reached].y) < 1e-4f) ++reached;
        if (reached < 4) {
            EXPECT_EQ(s.local(kNewLens).x, fresh_home.x) << "frame " << f;
        }
        s.frames(1);
    }
    ASSERT_EQ(reached, 4u);
    EXPECT_FALSE(s.collider_on(kNewLens));
    s.seconds(1.05);
    expect_near(s.local(kNewLens), 3.73f, -2.15f, "new lens waiting");
    EXPECT_TRUE(s.collider_on(kNewLens));
    EXPECT_TRUE(s.hint(1));

    s.carry(kNewLens, kMount);
    EXPECT_FALSE(s.collider_on(kNewLens));
    EXPECT_FALSE(s.collider_on(kMount)) << "the mount takes one lens";
    EXPECT_FALSE(s.hint(1));
    EXPECT_TRUE(s.effect_playing(4));
    EXPECT_FALSE(s.collider_on(kCover));
    s.seconds(0.5);
    expect_near(s.local(kNewLens), 0, 0, "seated on the mount");
    EXPECT_TRUE(s.collider_on(kCover)) << "the cover can be tapped now";
    EXPECT_TRUE(s.hint(0));
    EXPECT_EQ(s.count(), 0);
}

// Both taps do nothing while the settings panel is open, and work once it is closed.
struct TapCase {
    const char* name;
    bool lens_done;  // the cover is only tappable once the new lens is in
    std::string target;
};

class DslrTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(DslrTaps, IgnoredWhileTheSettingsPanelIsOpen) {
    const TapCase& c = GetParam();
    DslrStage s;
    if (c.lens_done) s.play_lens();
    const Vec3 before = s.at(c.target).position();

    game::MainMenu::settingPanelCheck = true;
    s.tap(c.target);
    s.seconds(1.6);
    EXPECT_EQ(s.at(c.target).position(), before) << "the tap while the panel is open moved it";
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.collider_on(c.target));

    game::MainMenu::settingPanelCheck = false;
    s.tap(c.target);
    EXPECT_FALSE(s.collider_on(c.target)) << "tapped once";
    EXPECT_FALSE(s.hint(0));
    s.seconds(1.6);
    EXPECT_GT(s.at(c.target).local_position().x, 30.0f) << "flies off the screen";
}

INSTANTIATE_TEST_SUITE_P(Dslr, DslrTaps,
                         ::testing::Values(TapCase{"Lens", false, kLens}, TapCase{"Cover", true, kCover}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each cleaned mask advances the camera's mask count by exactly one and hands over to the next; the second sends
// the brush away and brings the tray with the first broken button open.
TEST(DslrSteps, TheTwoMasksAdvanceTheMaskCountOnceEach) {
    DslrStage s;
    s.play_until(DslrStage::Step::Masks);
    EXPECT_TRUE(s.hint(35));
    EXPECT_TRUE(s.hint(2)) << "the rub hint for a while";
    s.seconds(4.0);
    EXPECT_FALSE(s.hint(2));
    EXPECT_FALSE(s.hint(37));

    // Rubbing the right one while it is still disabled counts nothing.
    s.rub(mask(1), 1);
    EXPECT_EQ(s.masks(), 0);
    EXPECT_LT(s.rub(mask(0)), 6) << "the left mask never came clean";
    EXPECT_EQ(s.masks(), 1);
    EXPECT_EQ(mask_parts_on(s.at(mask(0))), 0);
    EXPECT_EQ(mask_parts_on(s.at(mask(1))), 3);
    EXPECT_FALSE(s.hint(35));
    EXPECT_TRUE(s.hint(36));
    s.rub(mask(0), 1);
    EXPECT_EQ(s.masks(), 1) << "a clean mask counts once";

    EXPECT_LT(s.rub(mask(1)), 6) << "the right mask never came clean";
    EXPECT_EQ(s.masks(), 2);
    EXPECT_EQ(mask_parts_on(s.at(mask(1))), 0);
    EXPECT_FALSE(s.hint(36));
    EXPECT_TRUE(s.effect_playing(3));
    EXPECT_EQ(s.count(), 0) << "the masks have their own count";
    EXPECT_FALSE(s.collider_on(broken(0)));
    s.seconds(1.05);
    EXPECT_FALSE(s.at(kStage + "/Tools/Brush").active_self()) << "the brush leaves and is hidden";
    s.seconds(1.0);
    expect_near(s.local(kTray), 5.62f, -3.76f, "tray in");
    EXPECT_TRUE(s.collider_on(broken(0)));
    EXPECT_FALSE(s.collider_on(broken(1)));
    EXPECT_TRUE(s.hint(3));
}

// A mask cleaned while the camera's stage is not active belongs to another level: the camera's count and
// masks are left alone.
TEST(DslrSteps, AMaskCountsForTheCameraOnlyWhileItsStageIsActive) {
    DslrStage s;
    s.play_until(DslrStage::Step::Masks);
    engine::GameObject& stage = s.at(kStage);
    engine::GameObject& elsewhere = s.at("Stages/Phone");
    stage.set_active(false);
    elsewhere.set_active(true);
    s.frames(1);
    const Vec3 centre = s.at("Stages/Phone/Grime").position();
    s.press(centre + Vec3{-0.9f, 0.6f, 0});
    for (int pass = 0; pass < 6 && !s.at("Stages/Phone/Grime").get_component<game::QuorinMasking>()->completed; ++pass)
        for (float y = 0.6f; y >= -0.6f; y -= 0.3f)
            for (int k = 0; k <= 8; ++k) s.move(centre + Vec3{-0.9f + 1.8f * static_cast<float>(k) / 8, y, 0});
    s.release();
    ASSERT_TRUE(s.at("Stages/Phone/Grime").get_component<game::QuorinMasking>()->completed);
    EXPECT_EQ(s.masks(), 0);
    EXPECT_EQ(level_state::count(s.world, "Stages/Phone"), 1) << "the other level's count moved instead";

    elsewhere.set_active(false);
    stage.set_active(true);
    s.frames(1);
    EXPECT_EQ(mask_parts_on(s.at(mask(0))), 3) << "still the camera's first mask to do";
    EXPECT_TRUE(s.hint(35));
    s.rub(mask(0));
    EXPECT_EQ(s.masks(), 1);
}

// The broken buttons open one at a time, each only once the one before has landed in the tray; the hint
// chain walks along, and the fourteenth brings the screwdriver and opens the first screw.
TEST(DslrSteps, TheBrokenButtonsOpenOneAtATime) {
    DslrStage s;
    s.play_until(DslrStage::Step::Buttons);
    const auto& landings = game::Dslrcamera::default_target_positions();
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(broken(i));
        ASSERT_TRUE(s.collider_on(broken(i)));
        for (int j = i + 1; j < 14; ++j) EXPECT_FALSE(s.collider_on(broken(j))) << broken(j);
        s.carry(broken(i), kTrayTarget);
        EXPECT_EQ(s.count(), i + 1);
        const int v = i + 1;
        const int off = v <= 11 ? v + 2 : v <= 13 ? 14 : v + 1;
        const int on = v <= 11 ? v + 3 : v <= 13 ? 15 : v + 2;
        EXPECT_FALSE(s.hint(off)) << "hint " << off;
        EXPECT_TRUE(s.hint(on)) << "hint " << on;
        if (i + 1 < 14) {
            EXPECT_FALSE(s.collider_on(broken(i + 1))) << "not before the landing";
        }
        s.seconds(0.55);
        expect_near(s.local(broken(i)), landings[static_cast<std::size_t>(i)].x, landings[static_cast<std::size_t>(i)].y, "in the tray");
    }
    EXPECT_TRUE(s.hint(16));
    EXPECT_TRUE(s.collider_on(old_screw(0))) << "the first screw opens with the last landing";
    EXPECT_FALSE(s.collider_on(old_screw(1)));
    s.seconds(0.5);
    expect_near(s.local(kDriver), -3.66f, -0.61f, "screwdriver in");
}

// The cap only becomes a tool after the third screw is out; the first screw becomes a tray part at the
// hand-over. Both tool components are added while the level runs.
TEST(DslrSteps, ToolComponentsAreAddedAsTheLevelGoes) {
    DslrStage s;
    s.play_until(DslrStage::Step::OldScrews);
    EXPECT_EQ(s.at(kCap).get_component<game::Itemdrag>(), nullptr);
    s.play_old_screws(2);
    EXPECT_EQ(s.count(), 16);
    EXPECT_EQ(s.at(kCap).get_component<game::Itemdrag>(), nullptr);
    EXPECT_FALSE(s.collider_on(kCap));
    // The cap cannot be carried off yet.
    const Vec3 cap_home = s.at(kCap).position();
    s.carry(kCap, kTrayTarget);
    EXPECT_EQ(s.at(kCap).position(), cap_home);

    s.carry(kDriver, old_screw(2));
    EXPECT_EQ(s.count(), 17);
    s.seconds(1.0 + 3.0 + 1.9);
    EXPECT_EQ(s.at(kCap).get_component<game::Itemdrag>(), nullptr) << "not before the screwdriver is gone";
    s.seconds(0.2);
    ASSERT_NE(s.at(kCap).get_component<game::Itemdrag>(), nullptr);
    EXPECT_TRUE(s.collider_on(kCap));
    EXPECT_TRUE(s.hint(19));
    expect_near(s.local(kDriver), 31.71f, 0.2f, "screwdriver away");
    for (int i = 0; i < 3; ++i) expect_near(s.local(old_screw(i)), -0.23f, -8.12f, "fallen out");

    EXPECT_EQ(s.at(old_screw(0)).get_component<game::itemdrag2>(), nullptr);
    s.play_cap();
    EXPECT_EQ(s.count(), 18);
    ASSERT_NE(s.at(old_screw(0)).get_component<game::itemdrag2>(), nullptr);
    EXPECT_TRUE(s.collider_on(old_screw(0)));
    EXPECT_FALSE(s.at(kCap).active_self());
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(s.collider_on(fresh(i))) << fresh(i);
}

// The cap over the tray: it first moves to its spot over the tray, then drops in; the tray leaves with
// every broken part and the holder brings the new buttons.
TEST(DslrSteps, TheCapHandsOverToTheNewButtons) {
    DslrStage s;
    s.play_until(DslrStage::Step::Cap);
    ASSERT_TRUE(s.drop_on(kCap, kTrayTarget));
    EXPECT_EQ(s.count(), 18);
    EXPECT_FALSE(s.hint(19));
    EXPECT_FALSE(s.hint(20));
    // Half a second over to the tray, then into it.
    const int over = s.frames_until([&] { return s.at(kCap).parent() == &s.at(kTrayTarget); });
    EXPECT_NEAR(over, 30, 2);
    expect_near(s.at(kCap).position().xy(), 5.95f, -3.33f, "over the tray");
    const int in = s.frames_until([&] { return !s.at(kCap).active_self(); });
    EXPECT_NEAR(in, 30, 2);
    expect_near(s.at(kCap).position().xy(), 6.49f, -3.44f, "in the tray, on entry 14");
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(s.at(broken(i)).parent(), &s.at(kTrayTarget)) << broken(i);
        EXPECT_TRUE(s.collider_on(slot(i))) << slot(i);
    }
    s.seconds(0.25);
    expect_near(s.local(kTray), 39.76f, -3.25f, "tray gone");
    EXPECT_GT(s.at(broken(0)).position().x, 30.0f) << "the broken buttons leave with it";
    s.seconds(1.0);
    expect_near(s.local(kHolder), 5.620001f, -3.76f, "holder in");
}

// A broken button that brings the count to 18 starts two jumps on itself at once, to entries 15 and 14:
// the later one decides, so it ends on entry 14, and the hand-over follows.
TEST(DslrSteps, TheTwoJumpsAtEighteenEndOnTheCapsSpot) {
    DslrStage s;
    s.play_until(DslrStage::Step::Buttons);
    engine::LogCapture log;
    s.level_state()->count("steps") = 17;
    ASSERT_TRUE(s.drop_on(broken(0), kTrayTarget));
    ASSERT_EQ(s.count(), 18);
    // The hand-over re-parents the button under the tray target, whose origin is the level's while the
    // tray is in: that frame shows where the jumps ended.
    const int jumped = s.frames_until([&] { return s.at(broken(0)).parent() == &s.at(kTrayTarget); });
    EXPECT_NEAR(jumped, 30, 2);
    expect_near(s.at(broken(0)).position().xy(), 6.49f, -3.44f, "on entry 14");
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(s.collider_on(slot(i))) << slot(i);
    s.seconds(1.3);
    expect_near(s.local(kHolder), 5.620001f, -3.76f, "holder in");
    for (const engine::LogLine& l : log.lines())
        EXPECT_NE(l.level, engine::LogLevel::Error) << "no slot 18 in Parts is no fault: " << l.text;
}

// A part dropped where it does not belong is not taken: it goes back and can be picked up again.
TEST(DslrSteps, AWrongDropSnapsBack) {
    DslrStage s;
    s.play_until(DslrStage::Step::NewButtons);
    const Vec3 home = s.at(fresh(1)).position();
    s.carry(fresh(1), slot(13));
    EXPECT_EQ(s.count(), 18);
    s.seconds(0.6);
    EXPECT_NEAR(s.at(fresh(1)).position().x, home.x, 1e-3);
    EXPECT_NEAR(s.at(fresh(1)).position().y, home.y, 1e-3);
    EXPECT_TRUE(s.collider_on(fresh(1)));
    EXPECT_TRUE(s.collider_on(slot(13)));
    // Nor does the tray's place, nor the cell part's bay.
    s.carry(fresh(1), kBay);
    EXPECT_EQ(s.count(), 18);
    s.seconds(0.6);
    s.carry(fresh(1), slot(1));
    EXPECT_EQ(s.count(), 19);
}

// The new buttons go in any order; the one that brings the count to 32 shows the cell part.
TEST(DslrSteps, TheFourteenthNewButtonBringsTheCellPart) {
    DslrStage s;
    s.play_until(DslrStage::Step::NewButtons);
    const float at[14][2] = {{29.83f, 0.23f}, {30.75f, 0.24f},  {29.76f, 2.91f},   {31.07f, 2.91f}, {34.1f, 1.67f},
                             {34.822f, 1.682f}, {36.27f, 0.48f}, {36.281f, -0.493f}, {36.318f, 1.352f},
                             {36.94f, 1.33f},  {36.66f, -0.85f}, {33.38f, 3.12f},   {34.77f, 3.11f}, {36.18f, 3.12f}};
    for (int i = 13; i >= 0; --i) {
        SCOPED_TRACE(fresh(i));
        s.carry(fresh(i), slot(i));
        EXPECT_EQ(s.count(), 18 + 14 - i);
        EXPECT_EQ(sorting_order(s.at(fresh(i))), 3);
        s.seconds(0.55);
        expect_near(s.local(fresh(i)), at[i][0], at[i][1], "in its slot");
        EXPECT_FALSE(s.collider_on(slot(i)));
        EXPECT_EQ(s.at(kCell).active_self(), i == 0);
    }
    EXPECT_TRUE(s.collider_on(kBay));
    ASSERT_TRUE(s.drop_on(kCell, kBay));
    EXPECT_EQ(s.count(), 33);
    EXPECT_TRUE(s.collider_on(hole(0)));
    EXPECT_NEAR(s.frames_until([&] { return s.at(kCell).parent() == &s.at(kBay); }), 30, 2);
    // (34.18, -0.15) in the new parts' frame is the bay's centre.
    expect_near(s.at(kCell).position().xy(), -33.37f + 34.18f, -0.67f - 0.15f, "in the bay");
    s.seconds(1.05);
    // The fitted parts stay when the holder leaves.
    EXPECT_EQ(s.at(fresh(0)).parent(), &s.at(kStage));
    EXPECT_FALSE(s.at(kStage + "/Inside/BayOutline").get_component<engine::SpriteRenderer>()->enabled());
    s.seconds(3.1);
    expect_near(s.local(kHolder), 37.8f, -3.43f, "holder gone");
    expect_near(s.at(fresh(0)).position().xy(), -33.37f + 29.83f, -0.67f + 0.23f, "first new button stayed");
    expect_near(s.local(kStage + "/ScrewFrame/ScrewHolder"), 5.05f, -4.15f, "new screws in");
}

// The last step: 39 screws tight and the last part in; the drop at 40 seats it, scales it up and opens
// the level-complete panel 1.5 s after, which also clears the skip offer.
TEST(DslrSteps, TheLastStepAtFortyCompletesTheLevel) {
    DslrStage s;
    s.play_until(DslrStage::Step::LastPart);
    ASSERT_EQ(s.count(), 39);
    EXPECT_TRUE(s.collider_on(kLastTarget));
    expect_near(s.local(kLastPart), 4.94f, -2.89f, "last part waiting");
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "DslrCamera");

    ASSERT_TRUE(s.drop_on(kLastPart, kLastTarget));
    EXPECT_EQ(s.count(), 40);
    EXPECT_EQ(sorting_order(s.at(kLastPart)), 35);
    s.seconds(0.5);
    expect_near(s.local(kLastPart), -0.03f, 0.02f, "seated on the camera");
    const int grown = s.frames_until([&] { return s.effect_playing(1); });
    EXPECT_NEAR(grown, 30, 2);
    EXPECT_NEAR(s.at(kLastPart).local_scale().x, 1.1f, 1e-4);
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    EXPECT_NEAR(s.frames_until([&] { return s.at("LevelComplete").active_self(); }), 90, 2) << "1.5 s after the scale-up";
    EXPECT_TRUE(s.effect_playing(0));
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_FALSE(flow->skip_flow_active());
}

// The screws: the three new ones land by count wherever they are dropped, the tightening turns them one
// by one, and the animators leave each screw turned where it stopped.
TEST(DslrSteps, TheNewScrewsAreSetAndTightenedInTurn) {
    DslrStage s;
    s.play_until(DslrStage::Step::NewScrews);
    ASSERT_EQ(s.count(), 33);
    EXPECT_TRUE(s.collider_on(new_screw(0)));
    EXPECT_FALSE(s.collider_on(new_screw(1)));
    s.play_new_screws(1);
    EXPECT_EQ(s.count(), 34);
    expect_near(s.local(new_screw(0)), -6.97f, 6.7f, "first new screw");
    EXPECT_EQ(sorting_order(s.at(new_screw(0))), 33);
    EXPECT_TRUE(s.collider_on(new_screw(1)));
    EXPECT_TRUE(s.collider_on(hole(1)));
    // Dropped on the first hole, the second screw still goes to its own place.
    s.carry(new_screw(1), hole(0));
    s.seconds(0.6);
    expect_near(s.local(new_screw(1)), -5.01f, 6.68f, "second new screw");
    s.carry(new_screw(2), hole(2));
    s.seconds(0.6);
    EXPECT_EQ(s.count(), 36);
    EXPECT_EQ(s.at(new_screw(2)).parent(), &s.at(kStage)) << "the screws stay when their holder leaves";
    s.seconds(2.0);
    expect_near(s.local(kDriver), 5.27f, -0.61f, "screwdriver back");
    EXPECT_EQ(sorting_order(s.at(kDriver)), 31);
    EXPECT_FALSE(s.collider_on(hole(1)));
    EXPECT_FALSE(s.collider_on(hole(2)));

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(hole(i));
        s.carry(kDriver, hole(0));  // the first hole stays open; the count decides the screw
        EXPECT_EQ(s.count(), 37 + i);
        s.seconds(0.55);
        const float turned = s.at(new_screw(i)).rotation();
        s.seconds(1.0);
        EXPECT_NE(s.at(new_screw(i)).rotation(), turned) << "turning";
        s.seconds(2.0);
        const float stopped = s.at(new_screw(i)).rotation();
        s.seconds(0.5);
        EXPECT_EQ(s.at(new_screw(i)).rotation(), stopped) << "stopped where it was";
        s.seconds(i < 2 ? 0.6 : 1.6);
    }
    EXPECT_EQ(s.count(), 39);
    expect_near(s.local(kDriver), -20.5f, -0.61f, "screwdriver away");
    expect_near(s.local(kLastPart), 4.94f, -2.89f, "last part in");
}

}  // namespace

namespace {

// Which of the slot hints (20 .. 33, one per new button in table order) and the bay hint (34) are on.
std::string slot_hints_on(DslrStage& s) {
    std::string on;
    for (int i = 20; i <= 34; ++i)
        if (s.hint(i)) on += std::to_string(i) + " ";
    return on;
}

}  // namespace

// The slot hints show one at a time on the slot of the first new button still to fit, whatever order the
// buttons go in; once the fourteenth is in, the bay shows until the cell part is in it.
TEST(DslrSteps, TheSlotHintGoesToTheNextButtonStillToFit) {
    DslrStage s;
    s.play_until(DslrStage::Step::NewButtons);
    EXPECT_EQ(slot_hints_on(s), "20 ") << "the first button's slot, once the holder is in";
    const int order[] = {1, 0, 2, 5, 3, 4, 13, 6, 7, 8, 9, 10, 11, 12};
    bool fitted[14] = {};
    for (int i : order) {
        SCOPED_TRACE(fresh(i));
        s.carry(fresh(i), slot(i));
        s.seconds(0.6);
        fitted[i] = true;
        std::string expected;
        for (int j = 0; j < 14; ++j)
            if (!fitted[j]) {
                expected = std::to_string(20 + j) + " ";
                break;
            }
        if (expected.empty()) expected = "34 ";
        EXPECT_EQ(slot_hints_on(s), expected);
    }
    EXPECT_EQ(s.count(), 32);
    s.play_cell();
    EXPECT_EQ(slot_hints_on(s), "") << "the bay hint goes with the cell part";
}
