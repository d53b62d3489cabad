// The steps of the laptop level that carry most faults, played on the level's own scene file through the
// real input path.
#include <gtest/gtest.h>

#include <string>

#include "common/param_names.h"
#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/changescene.h"
#include "game/flow/particles.h"
#include "game/levels/levelkit.h"
#include "laptop_stage.h"

using engine::Vec3;
using laptop_test::kParts;
using laptop_test::LaptopStage;

namespace {

void expect_at(const engine::GameObject& o, float x, float y, const std::string& what) {
    EXPECT_NEAR(o.local_position().x, x, 1e-3) << what;
    EXPECT_NEAR(o.local_position().y, y, 1e-3) << what;
}

// The screwdriver on a screw: on the top screws it leans out about its tip (0, -1.63 from its centre), so
// that the tip stays where standing upright at (x, y) puts it.
constexpr float kTopScrewLean = 115;
void expect_screwdriver_at(const engine::GameObject& o, float x, float y, float lean, const std::string& what) {
    const engine::Vec2 tip{0, -1.63f};
    const engine::Vec2 at = engine::Vec2{x, y} + tip - engine::rotate(tip, lean);
    expect_at(o, at.x, at.y, what);
}

std::string key(int k) { return "Keyboard/Key" + std::to_string(k); }
std::string dust(int k) { return "Keyboard/Dust" + std::to_string(k); }

TEST(LaptopSteps, StartsWithTheCrackedScreenToTap) {
    LaptopStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.at("Cracked").active_self());
    EXPECT_FALSE(s.at("Keyboard").active_self());
    EXPECT_FALSE(s.at("Underside").active_self());
    EXPECT_TRUE(s.collider_on("Cracked/CrackedScreen"));
    EXPECT_NEAR(s.camera().orthographic_size(), 5.4f, 1e-4);
}

// A spot counts only when its alpha has gone to zero or below: from 1, five wipes of 0.2 in single
// precision leave a trace above zero, and the sixth counts it. Six spots take the count from 2 to 7.
TEST(LaptopSteps, DustSpotsCountOnlyWhenFullyFaded) {
    LaptopStage s;
    s.fit_screen();
    ASSERT_EQ(s.count(), 1);
    ASSERT_TRUE(s.at("Keyboard").active_self());
    ASSERT_FALSE(s.at("Cracked").active_self());

    // The spot nearest the cloth: the cloth passes over no other on its way there.
    const int nearest = 5;
    float expected = 1;
    for (int k = 0; k < 5; ++k) expected -= 0.2f;
    ASSERT_GT(expected, 0.0f);
    s.wipe(nearest, 5);
    const float left = game::level::alpha(&s.at(dust(nearest)));
    EXPECT_FLOAT_EQ(left, expected);
    EXPECT_GT(left, 0.0f);
    EXPECT_LT(left, 1e-7f);
    EXPECT_EQ(s.count(), 1) << "a trace of dust is still dust";
    EXPECT_TRUE(s.collider_on(dust(nearest)));

    s.wipe(nearest, 1);
    EXPECT_EQ(s.count(), 2);
    EXPECT_FALSE(s.collider_on(dust(nearest)));
    s.wipe(nearest, 1);
    EXPECT_EQ(s.count(), 2) << "a cleared spot takes no more wipes";

    // The others; on its way the cloth also wipes the spots it passes over.
    for (int k = 0; k < 5; ++k) {
        s.wipe(k, 6);
        EXPECT_FALSE(s.collider_on(dust(k))) << k;
        EXPECT_LE(s.count(), 7);
    }
    EXPECT_EQ(s.count(), 7);
    s.seconds(5.2);
    EXPECT_FALSE(s.at("Tools/Cloth").active_self()) << "the cloth has gone";
    expect_at(s.at("Keyboard/KeyTray"), 3.37f, -3.24f, "key tray in");
    EXPECT_TRUE(s.hint(3));
}

// The camera closes in on the keyboard at 7 and steps back to 5 once the underside shows.
TEST(LaptopSteps, ZoomsInAtSevenAndOutAfterTheViewChange) {
    LaptopStage s;
    s.fit_screen();
    s.clean();
    EXPECT_EQ(s.count(), 7);
    EXPECT_NEAR(s.camera().orthographic_size(), 4.0f, 1e-4);
    s.keys_out();
    for (int k = 0; k < 10; ++k) {
        s.drag("Keyboard/KeyHolder/NewKey" + std::to_string(k), "Keyboard/Socket" + std::to_string(k));
        s.seconds(0.7);
    }
    EXPECT_EQ(s.count(), 27);
    EXPECT_TRUE(s.at("Keyboard").active_self()) << "the holder leaves first";
    s.seconds(2.0);
    EXPECT_FALSE(s.at("Keyboard").active_self());
    EXPECT_TRUE(s.at("Underside").active_self());
    EXPECT_NEAR(s.camera().orthographic_size(), 4.0f, 1e-4) << "the zoom waits for the screwdriver";
    s.seconds(2.1);
    expect_at(s.at("Tools/Driver/Screwdriver"), -5.58f, -0.52f, "screwdriver in");
    EXPECT_TRUE(s.hint(13));
    s.seconds(2.1);
    EXPECT_NEAR(s.camera().orthographic_size(), 5.0f, 1e-4);
}

// Counts 8 to 17: only the next broken key can be picked up; each lands in the tray and opens the next.
TEST(LaptopSteps, BrokenKeysBecomeDraggableOneAtATime) {
    LaptopStage s;
    s.fit_screen();
    s.clean();
    for (int k = 0; k < 10; ++k) {
        for (int j = 0; j < 10; ++j) EXPECT_EQ(s.collider_on(key(j)), j == k) << "key " << j << " before drop " << k;
        EXPECT_TRUE(s.hint(3 + k)) << k;
        s.drag(key(k), "Keyboard/KeyTray");
        EXPECT_EQ(s.count(), 8 + k);
        s.seconds(0.7);
        EXPECT_FALSE(s.hint(3 + k)) << k;
        EXPECT_EQ(s.at(key(k)).parent(), &s.at("Keyboard/KeyTray")) << k;
    }
    EXPECT_FALSE(s.hint(12));
    for (int j = 0; j < 10; ++j) EXPECT_FALSE(s.collider_on("Keyboard/Socket" + std::to_string(j)));
    s.seconds(2.6);
    expect_at(s.at("Keyboard/KeyHolder"), 3.36f, -3.2f, "holder in");
    EXPECT_GT(s.at("Keyboard/KeyTray").local_position().x, 30.0f) << "tray gone with the keys";
    for (int j = 0; j < 10; ++j) {
        EXPECT_TRUE(s.collider_on("Keyboard/Socket" + std::to_string(j))) << j;
        EXPECT_TRUE(s.collider_on("Keyboard/KeyHolder/NewKey" + std::to_string(j))) << j;
    }
}

// The scene's keys carry the tags that fit one socket each: a key dropped on another socket snaps back,
// on its own socket it lands, joins it and sorts at 5.
TEST(LaptopSteps, ANewKeyOnTheWrongSocketSnapsBack) {
    LaptopStage s;
    s.fit_screen();
    s.clean();
    s.keys_out();
    auto& one = s.at("Keyboard/KeyHolder/NewKey0");
    const Vec3 home = one.position();
    s.drag("Keyboard/KeyHolder/NewKey0", "Keyboard/Socket1");
    s.seconds(0.6);
    EXPECT_EQ(s.count(), 17);
    EXPECT_NEAR(one.position().x, home.x, 1e-3);
    EXPECT_NEAR(one.position().y, home.y, 1e-3);
    EXPECT_TRUE(s.collider_on("Keyboard/KeyHolder/NewKey0")) << "it can be picked up again";

    s.drag("Keyboard/KeyHolder/NewKey0", "Keyboard/Socket0");
    EXPECT_EQ(s.count(), 18);
    s.seconds(0.6);
    EXPECT_EQ(one.parent(), &s.at("Keyboard/Socket0"));
    expect_at(one, 0, 0.002f, "key in its socket");
    EXPECT_EQ(one.get_component<engine::SpriteRenderer>()->sorting_order(), 5);
}

// Four screws, each undone where the screwdriver sets down; it comes back to wait after the first three
// and leaves after the fourth, which frees the cover.
struct ScrewCase {
    float at_x, at_y;      // where the screwdriver sets down
    float back_x, back_y;  // where it goes afterwards
    float lean;            // about its tip, on the top screws
};
const ScrewCase kScrews[] = {
    {-3.65f, 3.48f, -5.58f, -0.52f, kTopScrewLean},
    {3.788f, 3.45f, -5.58f, -0.52f, -kTopScrewLean},
    {-3.66f, -1.42f, -5.58f, -0.52f, 0},
    {3.8f, -1.41f, -39.66f, -1.53f, 0},
};

TEST(LaptopSteps, FourScrewsAndTheScrewdriversReturns) {
    LaptopStage s;
    s.to_underside();
    ASSERT_EQ(s.count(), 27);
    auto& driver = s.at("Tools/Driver/Screwdriver");
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::string screw = "Underside/OldScrew" + std::to_string(k);
        EXPECT_TRUE(s.collider_on(screw));
        if (k < 3) {
            EXPECT_FALSE(s.collider_on("Underside/OldScrew" + std::to_string(k + 1)));
        }
        s.drag("Tools/Driver/Screwdriver", screw);
        EXPECT_EQ(s.count(), 28 + k);
        EXPECT_FALSE(s.collider_on("Tools/Driver/Screwdriver"));
        s.seconds(0.6);
        expect_screwdriver_at(driver, kScrews[k].at_x, kScrews[k].at_y, kScrews[k].lean, "on the screw");
        EXPECT_TRUE(s.at(screw).get_component<engine::Animator>()->enabled()) << "the screw turns";
        EXPECT_FALSE(s.collider_on(screw));
        s.seconds(2.5);
        const float turned = s.at(screw).local_rotation();
        EXPECT_NE(turned, 0.0f);
        s.seconds(1.0);
        EXPECT_FALSE(s.at(screw).get_component<engine::Animator>()->enabled());
        EXPECT_LT(s.at(screw).local_position().y, -10.0f) << "fallen out of view";
        expect_at(driver, kScrews[k].back_x, kScrews[k].back_y, "screwdriver back");
        EXPECT_TRUE(s.collider_on("Tools/Driver/Screwdriver"));
        if (k < 3) {
            EXPECT_TRUE(s.hint(14 + k));
        }
    }
    EXPECT_TRUE(s.collider_on("Underside/Cover"));
}

// The cover is tapped away; the cover's own collider stays on (a second tap restarts its flight).
TEST(LaptopSteps, TheCoverGoesAndTheFirstBrokenPartOpens) {
    LaptopStage s;
    s.to_underside();
    s.unscrew();
    s.open_up();
    EXPECT_GT(s.at("Underside/Cover").local_position().x, 40.0f);
    expect_at(s.at("Tools/PartTray"), 4.09f, -3.66f, "parts tray in");
    EXPECT_TRUE(s.collider_on("Underside/Inside/BrokenFan"));
    EXPECT_FALSE(s.collider_on("Underside/Inside/BrokenWifi"));
    EXPECT_TRUE(s.hint(17));
}

// Both taps do nothing while the settings panel is open, and work once it is closed.
struct TapCase {
    const char* target;
    int setup;  // 0: at the start, 1: after the four screws
    float gone_x;
};

class LaptopTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(LaptopTaps, IgnoredWhileTheSettingsPanelIsOpen) {
    const TapCase& c = GetParam();
    LaptopStage s;
    if (c.setup == 1) {
        s.to_underside();
        s.unscrew();
    }
    auto& target = s.at(c.target);
    const Vec3 before = target.position();
    game::MainMenu::settingPanelCheck = true;
    s.tap(c.target);
    s.seconds(2.0);
    EXPECT_EQ(target.position(), before);
    game::MainMenu::settingPanelCheck = false;
    s.tap(c.target);
    s.seconds(2.0);
    EXPECT_GT(target.local_position().x, c.gone_x);
}

INSTANTIATE_TEST_SUITE_P(Laptop, LaptopTaps,
                         ::testing::Values(TapCase{"Cracked/CrackedScreen", 0, 40.0f},
                                           TapCase{"Underside/Cover", 1, 40.0f}),
                         [](const auto& info) { return test_support::leaf_name(info.param.target); });

// At 54 the count passes to the new screws' controller: each set-down tightens a screw, and after the
// fourth the level-complete panel comes.
TEST(LaptopSteps, TheNewScrewsTakeOverAt54AndEndTheLevel) {
    LaptopStage s;
    s.to_new_screws();
    ASSERT_EQ(s.count(), 53);
    auto& driver = s.at("Tools/Driver/Screwdriver");
    expect_at(driver, -5.73f, -0.49f, "screwdriver back for the new screws");
    EXPECT_TRUE(s.collider_on("ScrewTargets/Target0"));
    const engine::Vec2 on[] = {{-3.6f, 3.46f}, {3.81f, 3.41f}, {-3.63f, -1.41f}, {3.821f, -1.395f}};
    const float lean[] = {kTopScrewLean, -kTopScrewLean, 0, 0};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::string screw = "Tools/Driver/ScrewHolder/NewScrew" + std::to_string(k);
        s.drag("Tools/Driver/Screwdriver", "ScrewTargets/Target" + std::to_string(k));
        EXPECT_EQ(s.count(), 54 + k);
        EXPECT_FALSE(s.collider_on("ScrewTargets/Target" + std::to_string(k)));
        EXPECT_EQ(driver.get_component<engine::SpriteRenderer>()->sorting_order(), 45);
        s.seconds(0.6);
        expect_screwdriver_at(driver, on[k].x, on[k].y, lean[k], "on the new screw");
        EXPECT_TRUE(s.at(screw).get_component<engine::Animator>()->enabled());
        s.seconds(3.0);
        EXPECT_FALSE(s.at(screw).get_component<engine::Animator>()->enabled());
        s.seconds(0.5);  // the hop away
        if (k < 3) {
            expect_at(driver, -5.69f, -0.37f, "waiting");
            EXPECT_TRUE(s.collider_on("ScrewTargets/Target" + std::to_string(k + 1)));
            EXPECT_FALSE(s.at("LevelComplete").active_self());
        }
    }
    expect_at(driver, -35.79f, -0.84f, "gone");
    EXPECT_TRUE(game::particles::instance->actvivity.at(1)->is_playing());
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(1.5);
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(game::particles::instance->actvivity.at(0)->is_playing());
}

// The level offers its end to the skip flow under "Laptop" from its first frame.
TEST(LaptopSteps, RegistersTheLaptopSkipContext) {
    LaptopStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "Laptop");
    s.fit_screen();
    EXPECT_EQ(flow->current_skip_identifier(), "Laptop") << "the views change; the offer stays";
}

}  // namespace
