// The steps of the phone level that carry most faults, played on the level's own scene file through the
// real input path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/param_names.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/changescene.h"
#include "game/flow/particles.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"
#include "phone_stage.h"

using engine::Vec3;
using phone_test::PhoneStage;

namespace {

bool effect_playing(int slot) {
    return game::particles::instance->actvivity.at(static_cast<std::size_t>(slot))->is_playing();
}

void expect_at(const engine::GameObject& o, float x, float y, const char* what) {
    EXPECT_NEAR(o.local_position().x, x, 1e-3) << what;
    EXPECT_NEAR(o.local_position().y, y, 1e-3) << what;
}

// Mesh collider, painter and watcher of a dirty area, all on or all off.
int mask_parts_on(engine::GameObject& mask) {
    return int(mask.get_component<engine::MeshCollider>()->enabled()) +
           int(mask.get_component<game::QuorinMasking>()->enabled()) +
           int(mask.get_component<game::terynaam>()->enabled());
}

TEST(PhoneSteps, StartsWithTheCrackedGlassToTap) {
    PhoneStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.at("Phone/Front").active_self());
    EXPECT_FALSE(s.at("Phone/Inside").active_self());
    EXPECT_TRUE(s.collider_on("Phone/Glass"));
    EXPECT_FALSE(s.collider_on("Phone/CameraBroken"));
    ASSERT_TRUE(s.world.find_component<game::phonescene>());
}

// Both taps do nothing while the settings panel is open, and work once it is closed.
struct TapCase {
    const char* target;
    int hint;
    const char* arrives;  // what the tap brings in, and where it waits
    float wait_x, wait_y;
    double settle;
};

class PhoneTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(PhoneTaps, IgnoredWhileTheSettingsPanelIsOpen) {
    const TapCase& c = GetParam();
    PhoneStage s;
    const std::string target = c.target;
    // The broken camera is only tappable after the cleaning; open it up as that step does.
    if (target == "Phone/CameraBroken") {
        s.open_glass();
        s.at(target).get_component<engine::BoxCollider2D>()->set_enabled(true);
        s.at("Phone/Hints/TapCamera").set_active(true);
    }
    const Vec3 before = s.at(target).position();

    game::MainMenu::settingPanelCheck = true;
    s.tap(target);
    s.seconds(c.settle);
    EXPECT_EQ(s.at(target).position(), before) << "the tap while the panel is open moved it";
    EXPECT_TRUE(s.hint(c.hint));
    EXPECT_TRUE(s.collider_on(target));

    game::MainMenu::settingPanelCheck = false;
    s.tap(target);
    EXPECT_FALSE(s.collider_on(target)) << "a tapped piece cannot be tapped again";
    EXPECT_FALSE(s.hint(c.hint));
    EXPECT_TRUE(effect_playing(7));
    s.seconds(c.settle);
    EXPECT_GT(s.at(target).local_position().x, 40.0f) << "flies off the screen";
    expect_at(s.at(c.arrives), c.wait_x, c.wait_y, c.arrives);
}

INSTANTIATE_TEST_SUITE_P(Phone, PhoneTaps,
                         ::testing::Values(TapCase{"Phone/Glass", 0, "Phone/Front/Battery", 6.02f, -2.51f, 2.7},
                                           TapCase{"Phone/CameraBroken", 3, "Phone/CameraDock/CameraNew", 3.94f,
                                                   -3.91f, 1.7}),
                         [](const auto& info) { return test_support::leaf_name(info.param.target); });

TEST(PhoneSteps, GlassLeavesInThreeLegsBeforeTheBatteryComes) {
    PhoneStage s;
    auto& glass = s.at("Phone/Glass");
    auto& battery = s.at("Phone/Front/Battery");
    const Vec3 battery_home = battery.local_position();
    s.tap("Phone/Glass");
    // Each leg ends exactly on its point before the next begins; the battery starts only after the last.
    const engine::Vec2 legs[] = {{-1.45f, 0.12f}, {-3.25f, 0.15f}, {46.22f, 0.17f}};
    std::size_t reached = 0;
    for (int f = 0; f < 120 && reached < 3; ++f) {
        const Vec3 p = glass.local_position();
        if (std::abs(p.x - legs[reached].x) < 1e-4f && std::abs(p.y - legs[reached].y) < 1e-4f) ++reached;
        if (reached < 3) {
            EXPECT_EQ(battery.local_position(), battery_home) << "frame " << f;
        }
        s.frames(1);
    }
    EXPECT_EQ(reached, 3u);
    EXPECT_FALSE(s.hint(1));
    s.seconds(1.05);
    expect_at(battery, 6.02f, -2.51f, "battery waiting");
    EXPECT_TRUE(s.hint(1)) << "the battery hint shows once the battery is in";
}

// The first "cells" part plays effect 7 and opens the cleaning view; the second plays effect 8 and opens
// the board; both switch the first area's hint on.
TEST(PhoneSteps, TheTwoCellsDrops) {
    PhoneStage s;
    s.open_glass();
    s.carry("Phone/Front/Battery", "Phone/Targets/BatteryBay");
    EXPECT_EQ(s.count(), 1);
    EXPECT_TRUE(effect_playing(7));
    EXPECT_FALSE(effect_playing(8));
    EXPECT_TRUE(s.hint(35));
    EXPECT_FALSE(s.hint(1));
    EXPECT_FALSE(s.collider_on("Phone/Front/Battery")) << "consumed";
    EXPECT_TRUE(s.at("Phone/Front").active_self()) << "the view changes when the part has landed";
    s.seconds(0.5);
    expect_at(s.at("Phone/Front/Battery"), -0.14f, 0.1f, "battery in its bay");
    EXPECT_FALSE(s.at("Phone/Front").active_self());
    EXPECT_TRUE(s.at("Phone/Inside").active_self());
    EXPECT_TRUE(s.hint(2)) << "the rubbing hint comes with the cleaning view";
    s.seconds(1.1);
    expect_at(s.at("Phone/Tools/Brush"), 4.85f, -3.87f, "brush in");
    EXPECT_TRUE(s.hint(39));
    s.seconds(4.1);
    EXPECT_FALSE(s.hint(39));
    EXPECT_FALSE(s.hint(2));

    s.clean_all();
    s.tap_camera();
    game::particles::instance->actvivity[7]->stop(true);
    s.carry("Phone/CameraDock/CameraNew", "Phone/Targets/CameraSocket");
    EXPECT_EQ(s.count(), 5);
    EXPECT_TRUE(effect_playing(8));
    EXPECT_FALSE(effect_playing(7));
    EXPECT_TRUE(s.hint(35)) << "switched on by the second drop too";
    EXPECT_FALSE(s.hint(4));
    s.seconds(0.5);
    const Vec3 camera = s.at("Phone/CameraDock/CameraNew").position();
    const Vec3 socket = s.at("Phone/Targets/CameraSocket").position();
    EXPECT_NEAR(camera.x, socket.x, 1e-3) << "the landing point of the second part is the camera socket";
    EXPECT_NEAR(camera.y, socket.y, 1e-3);
    EXPECT_FALSE(s.at("Phone/Inside").active_self());
    EXPECT_TRUE(s.at("Phone/Board").active_self());
    s.seconds(1.1);
    expect_at(s.at("Phone/Tools/Tray"), 4.7f, -3.9f, "tray in");
}

// Each cleaned area advances the count by exactly one and hands over to the next area; the third sends the
// brush away and opens the broken camera.
TEST(PhoneSteps, MaskCompletionsAdvanceTheCountOnceEach) {
    PhoneStage s;
    s.open_glass();
    s.fit_battery();
    struct Area {
        const char* mask;
        float w, h;
        int hint;
    };
    const Area areas[] = {{"Phone/Inside/DirtTop", 3.2f, 1.8f, 35},
                          {"Phone/Inside/DirtBattery", 2.7f, 3.4f, 36},
                          {"Phone/Inside/DirtBottom", 3.2f, 1.8f, 37}};
    EXPECT_EQ(mask_parts_on(s.at(areas[0].mask)), 3);
    EXPECT_EQ(mask_parts_on(s.at(areas[1].mask)), 0);
    EXPECT_EQ(mask_parts_on(s.at(areas[2].mask)), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(areas[i].mask);
        EXPECT_TRUE(s.hint(areas[i].hint));
        auto& area = s.at(areas[i].mask);
        // Rubbing a still disabled area does nothing.
        if (i + 1 < 3) {
            s.scrub(s.at(areas[i + 1].mask).position(), areas[i + 1].w, areas[i + 1].h, 1);
            EXPECT_EQ(s.count(), 1 + i);
        }
        const int scrubs = s.scrub(area.position(), areas[i].w, areas[i].h);
        EXPECT_LT(scrubs, 6) << "the area never came clean";
        EXPECT_EQ(s.count(), 2 + i);
        EXPECT_TRUE(area.get_component<game::QuorinMasking>()->completed);
        EXPECT_FALSE(s.hint(areas[i].hint));
        if (i + 1 < 3) {
            EXPECT_EQ(mask_parts_on(area), 0) << "done with";
            EXPECT_EQ(mask_parts_on(s.at(areas[i + 1].mask)), 3) << "next";
            EXPECT_TRUE(s.hint(areas[i + 1].hint));
        }
        if (i == 2) break;  // the brush is leaving
        // Going over the clean area again counts nothing.
        s.scrub(area.position(), areas[i].w, areas[i].h, 1);
        EXPECT_EQ(s.count(), 2 + i);
    }
    EXPECT_FALSE(s.collider_on("Phone/CameraBroken"));
    EXPECT_FALSE(s.hint(3));
    EXPECT_FALSE(s.at("Phone/Inside/AreaTop").get_component<engine::BoxCollider2D>()->enabled());
    s.seconds(0.5);
    EXPECT_FALSE(s.at("Phone/Tools/Brush").active_self()) << "the brush leaves and is hidden";
    EXPECT_TRUE(s.collider_on("Phone/CameraBroken"));
    EXPECT_TRUE(s.hint(3));
}

// The eighth piece sends the tray off and brings the parts holder in only after it has landed and been
// re-parented; the slots open after that.
TEST(PhoneSteps, TheEighthTrayPieceTriggersTheTraysExitAfterItLanded) {
    PhoneStage s;
    s.open_glass();
    s.fit_battery();
    s.clean_all();
    s.replace_camera();
    auto& tray = s.at("Phone/Tools/Tray");
    s.empty_board(7);
    EXPECT_EQ(s.count(), 12);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.at(PhoneStage::piece(i)).parent(), &tray) << PhoneStage::piece(i);

    auto& last = s.at(PhoneStage::piece(7));
    ASSERT_TRUE(s.drop_on(PhoneStage::piece(7), "Phone/Tools/Tray"));
    EXPECT_EQ(s.count(), 13);
    EXPECT_NE(last.parent(), &tray) << "not yet landed";
    expect_at(tray, 4.7f, -3.9f, "the tray waits for the piece");
    s.seconds(0.4);
    EXPECT_NE(last.parent(), &tray);
    expect_at(tray, 4.7f, -3.9f, "still waiting");
    s.seconds(0.1);
    EXPECT_EQ(last.parent(), &tray);
    // It landed on its spot (4.65, -4.02) while the tray still stood at (4.7, -3.9).
    expect_at(last, 4.65f - 4.7f, -4.02f + 3.9f, "the last piece in the tray");
    EXPECT_GT(tray.local_position().x, 4.7f) << "leaving";
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(s.collider_on(PhoneStage::slot(i)));
    s.seconds(1.0);
    expect_at(tray, 38.48f, -2.31f, "tray gone");
    EXPECT_NEAR(last.position().x, 38.48f - 4.7f + 4.65f, 1e-3) << "the pieces leave with it";
    s.seconds(1.0);
    expect_at(s.at("Phone/Tools/Holder"), 4.7f, -3.9f, "holder in");
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(s.collider_on(PhoneStage::slot(i))) << PhoneStage::slot(i);
}

// The tray step's hint is the only one the script never switches on: it shows with the board and goes at
// the first piece, so the player is pointed at the tray while it waits.
TEST(PhoneSteps, TheTrayHintShowsWithTheBoardUntilTheFirstPiece) {
    PhoneStage s;
    s.open_glass();
    s.fit_battery();
    s.clean_all();
    s.replace_camera();
    engine::GameObject* arrow = game::indications::instance->Indications.at(38).get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->active_in_hierarchy()) << "the board is open and the tray waits: nothing points at it";
    s.carry(PhoneStage::piece(0), "Phone/Tools/Tray");
    EXPECT_EQ(s.count(), 6);
    EXPECT_FALSE(arrow->active_in_hierarchy());
}

// A part dropped on the wrong slot is not taken: it goes back and can be picked up again.
TEST(PhoneSteps, AWrongDropSnapsBack) {
    PhoneStage s;
    s.open_glass();
    s.fit_battery();
    s.clean_all();
    s.replace_camera();
    s.empty_board();
    s.seconds(2.1);
    const std::string two = PhoneStage::part(1);
    const Vec3 home = s.at(two).position();
    s.carry(two, PhoneStage::slot(0));
    EXPECT_EQ(s.count(), 13);
    s.seconds(0.6);
    EXPECT_NEAR(s.at(two).position().x, home.x, 1e-3);
    EXPECT_NEAR(s.at(two).position().y, home.y, 1e-3);
    EXPECT_TRUE(s.collider_on(two));
    EXPECT_TRUE(s.collider_on(PhoneStage::slot(0)));
    // The battery slot takes no new part either.
    s.carry(two, "Phone/Targets/BatteryBay");
    EXPECT_EQ(s.count(), 13);
    s.seconds(0.6);
    s.carry(two, PhoneStage::slot(1));
    EXPECT_EQ(s.count(), 14);
}

// Slot "empty4" takes part "five" and, once eight parts are in, the closing piece.
TEST(PhoneSteps, TheClosingPieceReusesSlotFour) {
    PhoneStage s;
    s.open_glass();
    s.fit_battery();
    s.clean_all();
    s.replace_camera();
    s.empty_board();
    s.seconds(2.1);
    auto& screen = s.at("Phone/NewScreen");
    const Vec3 waiting = screen.local_position();
    s.fit_parts(0, 5);  // "one" .. "five"
    EXPECT_EQ(s.count(), 18);
    EXPECT_FALSE(s.collider_on(PhoneStage::slot(4))) << "part five took the slot";
    EXPECT_EQ(s.at(PhoneStage::part(4)).parent(), &s.at(PhoneStage::slot(4)));
    s.fit_parts(5, 7);  // six, seven
    EXPECT_EQ(s.count(), 20);
    EXPECT_EQ(screen.local_position(), waiting);
    EXPECT_FALSE(s.hint(5));

    s.carry(PhoneStage::part(7), PhoneStage::slot(7));  // "eight": 21
    EXPECT_EQ(s.count(), 21);
    s.seconds(0.55);
    EXPECT_TRUE(s.collider_on(PhoneStage::slot(4))) << "open again for the closing piece";
    s.seconds(1.0);
    EXPECT_TRUE(s.collider_on(PhoneStage::slot(7))) << "the copy that ran check switches its own box on";
    EXPECT_TRUE(s.hint(5));
    EXPECT_EQ(screen.get_component<engine::SpriteRenderer>()->sorting_order(), 32);
    s.seconds(0.5);
    expect_at(screen, 3.83f, -3.44f, "closing piece waiting");
    expect_at(s.at("Phone/Tools/Holder"), 38.48f, -2.31f, "holder gone");

    ASSERT_TRUE(s.drop_on("Phone/NewScreen", PhoneStage::slot(4)));
    EXPECT_EQ(s.count(), 21) << "the closing piece counts nothing";
    EXPECT_EQ(screen.get_component<engine::SpriteRenderer>()->sorting_order(), 33);
    EXPECT_FALSE(s.collider_on("Phone/NewScreen"));
    s.seconds(0.5);
    expect_at(screen, -0.14f, 0.1f, "screen on the phone");
    EXPECT_FALSE(s.hint(5));
    EXPECT_TRUE(effect_playing(1));
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(1.4);
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(0.15);
    EXPECT_TRUE(s.at("LevelComplete").active_self()) << "1.5 s after the jump ends";
    EXPECT_TRUE(effect_playing(0));
    s.seconds(0.5);
    EXPECT_NEAR(screen.local_scale().x, 1.08f, 1e-4);
}

}  // namespace

namespace {

// The level offers its completion to the skip flow under "Phone", and completing clears the offer.
TEST(PhoneSteps, RegistersItsSkipContextAndCompletingClearsIt) {
    PhoneStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "Phone");
    // The views switch during the level; no copy of the controller sits in one, so the offer stays.
    s.open_glass();
    s.fit_battery();
    EXPECT_EQ(flow->current_skip_identifier(), "Phone");
    s.world.find_component<game::phonescene>()->LevelcompleteActive();
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(effect_playing(0));
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_FALSE(flow->skip_flow_active());
}

}  // namespace
