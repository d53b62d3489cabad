// The steps of the headphones level that carry most faults, played on the level's own scene file through
// the real input path.
#include <gtest/gtest.h>

#include "common/param_names.h"
#include "engine/render/sprite_renderer.h"
#include "game/flow/changescene.h"
#include "levels/headphones/Headphone.h"
#include "headphones_stage.h"

using engine::Vec3;
using headphones_test::HeadphonesStage;
using bare_stage::expect_at;

namespace {

int sorting_order(engine::GameObject& o) { return o.get_component<engine::SpriteRenderer>()->sorting_order(); }

TEST(HeadphonesSteps, StartsWithTheLeftFoamCoverAndTheTrayComingIn) {
    HeadphonesStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.hint(0));
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(s.hint(i)) << i;
    EXPECT_TRUE(s.collider_on(HeadphonesStage::old_part(0)));
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(s.collider_on(HeadphonesStage::old_part(i))) << i;
    s.tray_in();
    expect_at(s.at(HeadphonesStage::kTray), 5.31f, -3.97f, "tray in");
}

// The three covers jump into the tray and shrink; the next part opens and the cover joins the tray when
// the 1 s shrink ends, not when the 0.5 s jump lands. The small parts only jump.
struct OldCase {
    int part;
    float x, y;
    bool shrinks;
};

class HeadphonesOldParts : public ::testing::TestWithParam<OldCase> {};

TEST_P(HeadphonesOldParts, TheNextPartOpensWhenThePartHasSettled) {
    const OldCase c = GetParam();
    HeadphonesStage s;
    s.tray_in();
    s.empty_headphones(c.part);
    const std::string name = HeadphonesStage::old_part(c.part);
    const std::string next = HeadphonesStage::old_part(c.part + 1);
    auto& part = s.at(name);
    auto& tray = s.at(HeadphonesStage::kTray);

    ASSERT_TRUE(s.drop_on(name, HeadphonesStage::kTray));
    EXPECT_EQ(s.count(), c.part + 1);
    EXPECT_FALSE(s.hint(c.part));
    EXPECT_TRUE(s.hint(c.part + 1));
    s.seconds(0.5);
    EXPECT_NEAR(part.position().x, c.x, 1e-3) << "landed";
    EXPECT_NEAR(part.position().y, c.y, 1e-3) << "landed";
    if (c.shrinks) {
        EXPECT_NE(part.parent(), &tray) << "still shrinking";
        EXPECT_FALSE(s.collider_on(next));
        EXPECT_GT(part.local_scale().x, 0.55f);
        s.seconds(0.5);
        EXPECT_NEAR(part.local_scale().x, 0.5f, 1e-3);
    }
    EXPECT_EQ(part.parent(), &tray);
    EXPECT_TRUE(s.collider_on(next));
    EXPECT_NEAR(part.position().x, c.x, 1e-3) << "keeps its place in the tray";
    EXPECT_NEAR(part.position().y, c.y, 1e-3) << "keeps its place in the tray";
}

INSTANTIATE_TEST_SUITE_P(Headphones, HeadphonesOldParts,
                         ::testing::Values(OldCase{0, 3.97f, -3.68f, true}, OldCase{1, 5.31f, -3.77f, true},
                                           OldCase{2, 4.66f, -3.72f, true}, OldCase{3, 6.34f, -3.37f, false},
                                           OldCase{5, 6.3f, -4.3f, false}),
                         [](const auto& info) { return "OldPart" + std::to_string(info.param.part); });

// The seventh part lands, the tray carries all seven off, and only then the holder comes and the first
// fitting place opens. The discarded part stays out of reach.
TEST(HeadphonesSteps, TheSeventhPartSendsTheTrayOffBeforeTheHolderComes) {
    HeadphonesStage s;
    s.tray_in();
    s.empty_headphones(6);
    auto& tray = s.at(HeadphonesStage::kTray);
    auto& holder = s.at(HeadphonesStage::kHolder);
    const Vec3 holder_home = holder.local_position();
    ASSERT_TRUE(s.drop_on(HeadphonesStage::old_part(6), HeadphonesStage::kTray));
    EXPECT_EQ(s.count(), 7);
    EXPECT_FALSE(s.hint(6));
    s.seconds(0.45);
    expect_at(tray, 5.31f, -3.97f, "the tray waits for the last part");
    s.seconds(0.1);
    EXPECT_EQ(s.at(HeadphonesStage::old_part(6)).parent(), &tray);
    EXPECT_FALSE(s.collider_on(HeadphonesStage::old_part(6)));
    EXPECT_EQ(holder.local_position(), holder_home);
    s.seconds(1.0);
    expect_at(tray, 33.81f, -3.26f, "tray gone");
    for (int i = 0; i < 7; ++i) EXPECT_EQ(s.at(HeadphonesStage::old_part(i)).parent(), &tray) << i;
    EXPECT_FALSE(s.collider_on(HeadphonesStage::place(0)));
    s.seconds(1.0);
    expect_at(holder, 5.31f, -3.97f, "holder in");
    EXPECT_TRUE(s.collider_on(HeadphonesStage::place(0)));
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(s.collider_on(HeadphonesStage::place(i))) << i;
    EXPECT_TRUE(s.collider_on(HeadphonesStage::new_part(0)));
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(s.collider_on(HeadphonesStage::new_part(i))) << i;
    EXPECT_FALSE(s.collider_on(HeadphonesStage::old_part(6))) << "nothing reopens the discarded part";
}

// Each new part lands on its place, takes the place's collider and opens the next part and place; the
// covers get their sorting orders and grow back to full size once in.
TEST(HeadphonesSteps, NewPartsFitOneAtATimeAndTheLevelCompletes) {
    HeadphonesStage s;
    s.tray_in();
    s.empty_headphones();
    s.holder_in();
    struct Landing {
        float x, y;  // in the holder's frame
        int order;   // -1: the order the press gave it
    };
    const Landing landings[] = {{-4.71f, 2.06f, -1}, {-4.22f, 3.05f, -1}, {-3.74f, 3.83f, -1}, {-4.82f, 3.82f, -1},
                                {-4.17f, 2.75f, 33}, {-9.13f, 2.78f, 34},  {-4.23f, 2.69f, 35}};
    auto& holder = s.at(HeadphonesStage::kHolder);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(HeadphonesStage::new_part(i));
        auto& part = s.at(HeadphonesStage::new_part(i));
        auto& place = s.at(HeadphonesStage::place(i));
        const float rest_scale = part.local_scale().x;
        ASSERT_TRUE(s.drop_on(HeadphonesStage::new_part(i), HeadphonesStage::place(i)));
        EXPECT_EQ(s.count(), 8 + i);
        if (landings[i].order >= 0) {
            EXPECT_EQ(sorting_order(part), landings[i].order);
        }
        s.seconds(0.4);
        EXPECT_TRUE(s.collider_on(HeadphonesStage::place(i))) << "open until the part is in";
        EXPECT_NE(part.parent(), &place);
        EXPECT_NEAR(part.local_scale().x, rest_scale, 1e-3) << "grows only once it is in";
        s.seconds(0.1);
        const Vec3 expected = holder.position() + Vec3{landings[i].x, landings[i].y, 0};
        if (i < 6) {
            EXPECT_NEAR(part.position().x, expected.x, 1e-3);
            EXPECT_NEAR(part.position().y, expected.y, 1e-3);
        }
        EXPECT_EQ(part.parent(), &place);
        EXPECT_FALSE(s.collider_on(HeadphonesStage::place(i)));
        if (i < 6) {
            EXPECT_TRUE(s.collider_on(HeadphonesStage::new_part(i + 1)));
            EXPECT_TRUE(s.collider_on(HeadphonesStage::place(i + 1)));
        }
        if (i < 6) s.seconds(1.05);
    }
    // The last cover: the holder leaves, a sparkle, and the panel 1 s later.
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(1.05);
    EXPECT_NEAR(s.at(HeadphonesStage::new_part(6)).local_scale().x, 1.0f, 1e-3);
    expect_at(holder, 37.94f, -3.15f, "holder gone");
    EXPECT_TRUE(s.effect_playing(1));
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(1.0);
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(s.effect_playing(0));
    for (int i = 4; i < 7; ++i) EXPECT_NEAR(s.at(HeadphonesStage::new_part(i)).local_scale().x, 1.0f, 1e-3) << i;
}

// A part let go away from any target goes back where it was picked up and can be taken again.
TEST(HeadphonesSteps, AWrongDropSnapsBack) {
    HeadphonesStage s;
    s.tray_in();
    const std::string foam = HeadphonesStage::old_part(0);
    const Vec3 home = s.at(foam).position();
    s.carry(foam, Vec3{-1.4f, 2.0f, 0});
    EXPECT_EQ(s.count(), 0);
    EXPECT_FALSE(s.collider_on(foam)) << "travelling back";
    s.seconds(0.6);
    EXPECT_NEAR(s.at(foam).position().x, home.x, 1e-3);
    EXPECT_NEAR(s.at(foam).position().y, home.y, 1e-3);
    EXPECT_TRUE(s.collider_on(foam));
    EXPECT_TRUE(s.hint(0));
    ASSERT_TRUE(s.drop_on(foam, HeadphonesStage::kTray));
    EXPECT_EQ(s.count(), 1);
}

// While the settings panel is open the parts cannot be picked up, so nothing reaches the tray.
TEST(HeadphonesSteps, PartsIgnoredWhileTheSettingsPanelIsOpen) {
    HeadphonesStage s;
    s.tray_in();
    const std::string foam = HeadphonesStage::old_part(0);
    const Vec3 home = s.at(foam).position();
    game::MainMenu::settingPanelCheck = true;
    s.carry(foam, HeadphonesStage::kTray);
    s.seconds(0.6);
    EXPECT_EQ(s.count(), 0);
    EXPECT_EQ(s.at(foam).position(), home);
    EXPECT_TRUE(s.collider_on(foam));
    game::MainMenu::settingPanelCheck = false;
    ASSERT_TRUE(s.drop_on(foam, HeadphonesStage::kTray));
    EXPECT_EQ(s.count(), 1);
}

// The level offers its completion to the skip flow under "Headphone", and completing clears the offer.
TEST(HeadphonesSteps, RegistersItsSkipContextAndCompletingClearsIt) {
    HeadphonesStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "Headphone");
    s.tray_in();
    s.empty_headphones(2);
    EXPECT_EQ(flow->current_skip_identifier(), "Headphone");
    s.at(HeadphonesStage::kTray).get_component<game::Headphone>()->LevelcompleteActive();
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(s.effect_playing(0));
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_FALSE(flow->skip_flow_active());
}

}  // namespace
