// The steps of the game console level that carry most faults, played on the
// level's own scene file through the real input path.
#include <gtest/gtest.h>

#include "console_stage.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/changescene.h"
#include "game/levels/levelkit.h"
#include "game/mask/QuorinMasking.h"

using console_test::ConsoleStage;
using engine::Vec3;
using bare_stage::expect_at;

namespace {

float alpha(ConsoleStage& s, const char* path) { return game::level::alpha(&s.at(path)); }

// Each pass of the shower adds 0.2 to the alpha the washed face has at that
// moment; the pass that takes it to 1 ends the washing, and passes after that find the face closed.
TEST(ConsoleSteps, TheWashFadesInAndCountsOnlyWhenFullyFaded) {
    ConsoleStage s;
    s.finish_stage_one();
    ASSERT_TRUE(s.at(ConsoleStage::kStage2).active_self());
    expect_at(s.at(ConsoleStage::kShower), 5.75f, -0.09f, "shower in");
    EXPECT_TRUE(s.hint(5));
    EXPECT_FLOAT_EQ(alpha(s, ConsoleStage::kWet), 0.0f);
    for (int pass = 1; pass <= 4; ++pass) {
        s.shower_pass();
        EXPECT_NEAR(alpha(s, ConsoleStage::kWet), 0.2f * pass, 1e-4) << pass;
        EXPECT_TRUE(s.collider_on(ConsoleStage::kWet)) << pass;
        EXPECT_FALSE(s.hint(5));
        expect_at(s.at(ConsoleStage::kShower), 5.75f, -0.09f, "the shower stays");
    }
    s.shower_pass();
    EXPECT_NEAR(alpha(s, ConsoleStage::kWet), 1.0f, 1e-4);
    EXPECT_FALSE(s.collider_on(ConsoleStage::kWet));
    s.seconds(0.5);
    EXPECT_FALSE(s.at(ConsoleStage::kShower).active_self()) << "gone and hidden";
    s.seconds(1.0);
    expect_at(s.at(ConsoleStage::kSponge), 5.75f, -0.09f, "brush in");
}

}  // namespace

namespace {

// The cover is tapped away in three legs; the tray comes after the last one and
// then the first broken part opens. A tap while the settings panel is open does nothing.
TEST(ConsoleSteps, TheCoverTapIsIgnoredWhileTheSettingsPanelIsOpen) {
    ConsoleStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_TRUE(s.hint(0));
    const Vec3 home = s.at(ConsoleStage::kCover).position();
    game::MainMenu::settingPanelCheck = true;
    s.tap(ConsoleStage::kCover);
    s.seconds(2.6);
    EXPECT_EQ(s.at(ConsoleStage::kCover).position(), home);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.collider_on(ConsoleStage::kCover));
    game::MainMenu::settingPanelCheck = false;

    s.tap(ConsoleStage::kCover);
    EXPECT_FALSE(s.collider_on(ConsoleStage::kCover));
    EXPECT_FALSE(s.hint(0));
    EXPECT_TRUE(s.effect_playing(4));
    s.seconds(1.55);
    EXPECT_GT(s.at(ConsoleStage::kCover).local_position().x, 30.0f) << "gone off the bench";
    EXPECT_FALSE(s.collider_on(ConsoleStage::broken_part(0))) << "not before the tray is in";
    s.seconds(1.05);
    expect_at(s.at(ConsoleStage::kTray), 0.1f, -3.73f, "tray in");
    EXPECT_TRUE(s.collider_on(ConsoleStage::broken_part(0)));
    EXPECT_TRUE(s.hint(1));
}

// The fourth broken part sends the tray off with all four once it has landed;
// the holder comes after it and opens every new part and place, which then fit in any order; the last one ends stage 1.
TEST(ConsoleSteps, TheTrayLeavesAfterItsLastPartAndTheNewPartsFitInAnyOrder) {
    ConsoleStage s;
    s.open_cover();
    s.empty_console(3);
    EXPECT_EQ(s.parts(), 3);
    auto& tray = s.at(ConsoleStage::kTray);
    ASSERT_TRUE(s.drop_on(ConsoleStage::broken_part(3), ConsoleStage::kTray));
    EXPECT_EQ(s.parts(), 4);
    s.seconds(0.4);
    expect_at(tray, 0.1f, -3.73f, "the tray waits for the last part");
    for (int i = 0; i < 4; ++i) EXPECT_NE(s.at(ConsoleStage::broken_part(i)).parent(), &tray);
    s.seconds(0.15);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.at(ConsoleStage::broken_part(i)).parent(), &tray) << i;
    EXPECT_GT(tray.local_position().x, 0.1f) << "leaving";
    s.seconds(1.0);
    expect_at(tray, 33.08f, -2.46f, "tray gone");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.collider_on(ConsoleStage::new_part(i)));
    s.seconds(1.0);
    expect_at(s.at(ConsoleStage::kPartsHolder), 0.1f, -3.73f, "holder in");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(s.collider_on(ConsoleStage::new_part(i))) << i;
        EXPECT_TRUE(s.collider_on(ConsoleStage::part_place(i))) << i;
    }
    // Backwards; each lands on its own place whatever the order.
    for (int i = 3; i >= 0; --i) {
        ASSERT_TRUE(s.drop_on(ConsoleStage::new_part(i), ConsoleStage::part_place(i))) << i;
        s.seconds(0.55);
        auto& part = s.at(ConsoleStage::new_part(i));
        auto& place = s.at(ConsoleStage::part_place(i));
        EXPECT_EQ(part.parent(), &place);
        EXPECT_NEAR(part.position().x, place.position().x, 1e-3) << i;
        EXPECT_NEAR(part.position().y, place.position().y, 1e-3) << i;
    }
    EXPECT_EQ(s.parts(), 8);
    EXPECT_TRUE(s.at(ConsoleStage::kStage1).active_self()) << "the holder leaves first";
    s.seconds(1.5);
    EXPECT_FALSE(s.at(ConsoleStage::kStage1).active_self());
    EXPECT_TRUE(s.at(ConsoleStage::kStage2).active_self());
    EXPECT_TRUE(s.hint(5));
}

// A broken part let go beside the tray goes back and can be taken again.
TEST(ConsoleSteps, AWrongDropSnapsBack) {
    ConsoleStage s;
    s.open_cover();
    const std::string part = ConsoleStage::broken_part(0);
    const Vec3 home = s.at(part).position();
    s.carry(part, Vec3{-5.0f, 1.0f, 0});
    EXPECT_EQ(s.parts(), 0);
    s.seconds(0.6);
    EXPECT_NEAR(s.at(part).position().x, home.x, 1e-3);
    EXPECT_NEAR(s.at(part).position().y, home.y, 1e-3);
    EXPECT_TRUE(s.collider_on(part));
    // Nor does a new-part place take it.
    s.carry(part, ConsoleStage::part_place(1));
    EXPECT_EQ(s.parts(), 0);
    s.seconds(0.6);
    ASSERT_TRUE(s.drop_on(part, ConsoleStage::kTray));
    EXPECT_EQ(s.parts(), 1);
}

// The masks count only while stage 2 shows: a mask cleaned while stage 1 is up tells the console nothing.
TEST(ConsoleSteps, MasksDispatchOnlyWhileStageTwoIsActive) {
    {
        ConsoleStage s;
        auto& dirt = s.at(ConsoleStage::mask(0));
        // Stage 2's first mask, cleaned by force while stage 1 is still up.
        s.at(ConsoleStage::kStage2).set_active(true);
        s.at(ConsoleStage::kStage1).set_active(false);
        s.frames(1);
        s.at(ConsoleStage::kStage2).set_active(false);
        s.at(ConsoleStage::kStage1).set_active(true);
        s.frames(1);
        s.level_state()->mask_completed();
        EXPECT_EQ(s.masks(), 0) << "stage 2 is hidden";
        EXPECT_TRUE(dirt.get_component<game::QuorinMasking>()->enabled());
    }

    ConsoleStage t;
    t.finish_stage_one();
    t.wash();
    const int order[] = {35, 36, 37};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(ConsoleStage::mask(i));
        EXPECT_TRUE(t.hint(order[i]));
        EXPECT_TRUE(t.at(ConsoleStage::mask(i)).get_component<game::QuorinMasking>()->enabled());
        ASSERT_TRUE(t.rub(i));
        EXPECT_EQ(t.masks(), i + 1);
        EXPECT_FALSE(t.hint(order[i]));
        if (i < 2) {
            EXPECT_FALSE(t.at(ConsoleStage::mask(i)).get_component<game::QuorinMasking>()->enabled());
            EXPECT_TRUE(t.at(ConsoleStage::mask(i + 1)).get_component<game::QuorinMasking>()->enabled());
            EXPECT_TRUE(t.hint(order[i + 1]));
        }
        EXPECT_EQ(t.at("GameConsole/Stage2/Haze").active_self(), i < 1) << "the haze goes with the second area";
        if (i < 2) {
            EXPECT_NEAR(alpha(t, ConsoleStage::kWet), 1.0f, 1e-4) << "still wet while dirt is left";
        }
    }
    t.seconds(1.05);
    EXPECT_NEAR(alpha(t, ConsoleStage::kWet), 0.0f, 1e-4) << "the face has dried once the dirt is off";
    EXPECT_FALSE(t.at(ConsoleStage::kSponge).active_self());
    t.seconds(1.05);
    expect_at(t.at(ConsoleStage::kBasket), -0.05f, -3.6f, "basket in");
    EXPECT_TRUE(t.hint(6));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(t.collider_on(ConsoleStage::broken_button(i))) << i;
    // More cleaned masks change nothing here.
    t.level_state()->mask_completed();
    EXPECT_EQ(t.masks(), 4);
    EXPECT_TRUE(t.hint(6));
}

// A button moves to its spot, then hops: its vertical speed becomes 10 and it lands back on its floor.
TEST(ConsoleSteps, AButtonHopsAndLandsOnItsSpot) {
    ConsoleStage s;
    s.finish_stage_one();
    s.wash();
    s.clean();
    const std::string name = ConsoleStage::broken_button(1);
    auto& button = s.at(name);
    auto* body = button.get_component<engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    const Vec3 spot = s.at("GameConsole/Stage2/Basket/Spot1").position();
    ASSERT_TRUE(s.drop_on(name, ConsoleStage::kBasket));
    EXPECT_FALSE(body->is_awake());
    float highest = -100;
    bool hopped = false;
    for (int f = 0; f < 60; ++f) {
        s.frames(1);
        if (body->is_awake() && !hopped) {
            hopped = true;
            EXPECT_NEAR(body->velocity().y, 10.0f, 10.0f * 22 * engine::Rigidbody2D::kGravity / 60 + 1e-3);
            EXPECT_EQ(s.buttons(), 1);
        }
        highest = std::max(highest, button.position().y);
    }
    EXPECT_TRUE(hopped);
    EXPECT_FALSE(body->is_awake()) << "landed";
    EXPECT_GT(highest, spot.y + 0.1f);
    EXPECT_NEAR(button.position().x, spot.x, 1e-3);
    EXPECT_NEAR(button.position().y, spot.y, 1e-3);
}

// The fifth broken button sends the basket off with all five once it has
// landed; the holder of the new buttons comes after, the places open, and the tenth button ends the level.
TEST(ConsoleSteps, TheBasketLeavesAfterItsLastButtonAndTheLevelCompletes) {
    ConsoleStage s;
    s.finish_stage_one();
    s.wash();
    s.clean();
    s.buttons_into_basket(4);
    EXPECT_EQ(s.buttons(), 4);
    EXPECT_TRUE(s.hint(10));
    auto& basket = s.at(ConsoleStage::kBasket);
    // A floaty last button is still in the air when the basket sets off: it lands
    // on its spot first and leaves with the basket instead of staying behind and falling for ever.
    auto& last = s.at(ConsoleStage::broken_button(4));
    last.get_component<engine::Rigidbody2D>()->gravityScale = 1;
    ASSERT_TRUE(s.drop_on(ConsoleStage::broken_button(4), ConsoleStage::kBasket));
    s.seconds(0.45);
    expect_at(basket, -0.05f, -3.6f, "the basket waits for the button");
    EXPECT_EQ(s.buttons(), 4);
    s.seconds(0.2);
    EXPECT_EQ(s.buttons(), 5);
    EXPECT_FALSE(s.hint(10));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.at(ConsoleStage::broken_button(i)).parent(), &basket) << i;
        EXPECT_TRUE(s.collider_on(ConsoleStage::button_place(i))) << i;
        EXPECT_FALSE(s.at(ConsoleStage::broken_button(i)).get_component<engine::Rigidbody2D>()->is_awake()) << i;
    }
    s.seconds(1.0);
    expect_at(basket, 23.64f, -3.45f, "basket gone");
    const Vec3 spot = s.at("GameConsole/Stage2/Basket/Spot4").position();
    EXPECT_NEAR(last.position().x, spot.x, 1e-3) << "the last button leaves in the basket";
    EXPECT_NEAR(last.position().y, spot.y, 1e-3);
    s.seconds(1.0);
    expect_at(s.at(ConsoleStage::kButtonHolder), -0.05f, -3.6f, "holder in");

    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(s.drop_on(ConsoleStage::new_button(i), ConsoleStage::button_place(i))) << i;
        s.seconds(0.8);
        EXPECT_EQ(s.buttons(), 6 + i);
        const Vec3 place = s.at(ConsoleStage::button_place(i)).position();
        EXPECT_NEAR(s.at(ConsoleStage::new_button(i)).position().x, place.x, 1e-3) << i;
        EXPECT_NEAR(s.at(ConsoleStage::new_button(i)).position().y, place.y, 1e-3) << i;
    }
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(1.0);
    expect_at(s.at(ConsoleStage::kButtonHolder), 23.64f, -3.45f, "holder gone");
    EXPECT_TRUE(s.effect_playing(1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.at(ConsoleStage::new_button(i)).parent(), &s.at(ConsoleStage::kStage2)) << "stays on the console";
    s.seconds(1.0);
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(s.effect_playing(0));
}

// The level offers its completion to the skip flow under "GameConsole" in both stages, and completing clears the offer.
TEST(ConsoleSteps, RegistersItsSkipContextAndCompletingClearsIt) {
    ConsoleStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "GameConsole");
    s.finish_stage_one();
    EXPECT_EQ(flow->current_skip_identifier(), "GameConsole") << "the front's copies register again";
    auto* console = s.world.find_component<game::GameCansole>();
    ASSERT_TRUE(console);
    console->LevelcompleteActive();
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(s.effect_playing(0));
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_FALSE(flow->skip_flow_active());
}

}  // namespace
