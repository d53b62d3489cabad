// The steps of the calculator level that carry most faults, played on the level's own scene file through
// the real input path: the hand-overs between the three stages, the masks, the turn-and-shrink steps, the
// last screw, what the last stage takes off the lid, the skip offer, a wrong drop and the settings panel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "calculator_stage.h"
#include "common/bare_stage.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/ads/MaxSdkManager.h"
#include "game/flow/changescene.h"
#include "game/flow/particles.h"
#include "game/tools/Itemdrag.h"

using calculator_test::CalculatorStage;
using calculator_test::kS1;
using calculator_test::kS2;
using calculator_test::kS3;
using engine::Vec3;

namespace {

using bare_stage::expect_at;
bool effect_playing(int slot) { return bare_stage::LevelStage::effect_playing(slot); }

bool mask_live(engine::GameObject& mask) { return mask.get_component<game::QuorinMasking>()->enabled(); }

// The last drop of a stage was just taken: in the frame its panel goes the next one shows, with the
// stage-done badge.
::testing::AssertionResult hands_over(CalculatorStage& s, int from, int to, int badge) {
    auto& gone = s.at("Calculator/Stage" + std::to_string(from));
    auto& next = s.at("Calculator/Stage" + std::to_string(to));
    for (int f = 0; f < 180 && gone.active_self(); ++f) s.frames(1);
    if (gone.active_self()) return ::testing::AssertionFailure() << "stage " << from << " never ended";
    if (!next.active_self()) return ::testing::AssertionFailure() << "stage " << to << " is not shown with it";
    if (!s.hint(badge)) return ::testing::AssertionFailure() << "no badge " << badge;
    return ::testing::AssertionSuccess();
}

// Rubs the first mask of a stage clean once its rubbing area is open: the count moves to `count` and the
// stage's own hook hands over to its second mask.
void expect_first_mask_counts(CalculatorStage& s, const std::string& stage, int count) {
    s.seconds(1.1);  // the brush comes in and the first rubbing area opens
    EXPECT_TRUE(s.shown(stage + "Dirt/Area0"));
    s.rub(stage + "Dirt/Dirt0");
    EXPECT_EQ(s.count("masks"), count) << "one count per mask, for the live stage only";
    EXPECT_FALSE(mask_live(s.at(stage + "Dirt/Dirt0")));
    EXPECT_TRUE(mask_live(s.at(stage + "Dirt/Dirt1")));
    EXPECT_FALSE(s.shown(stage + "Dirt/Area0"));
    EXPECT_TRUE(s.shown(stage + "Dirt/Area1"));
}

TEST(CalculatorSteps, StartsOnTheOpenedCaseWithTheFirstPartToPull) {
    CalculatorStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_TRUE(s.shown("Calculator/Stage1"));
    EXPECT_FALSE(s.shown("Calculator/Stage2"));
    EXPECT_FALSE(s.shown("Calculator/Stage3"));
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.collider_on(CalculatorStage::broken_part(0)));
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(s.collider_on(CalculatorStage::broken_part(i)));
    s.seconds(1.05);
    expect_at(s.at(kS1 + "Tray"), 3.87f, -3.87f, "the tray comes in");
}

// A stage ends in one frame: its panel off, the next one on. A mask cleaned after that counts once, for
// the stage now shown: its own hook hands its first mask over to its second.
struct HandOver {
    const char* name;
    std::function<void(CalculatorStage&)> before;  // up to the stage's last drop
    std::string last, onto;
    int from, to, badge;
    const char* count;
    int count_at_end;
    std::string next;  // the next stage's objects
    int masks_before;
    std::function<void(CalculatorStage&)> then;
};

class HandOvers : public ::testing::TestWithParam<HandOver> {};

TEST_P(HandOvers, TheNextStageShowsInTheSameFrameAndTakesTheMasks) {
    const HandOver& c = GetParam();
    CalculatorStage s;
    c.before(s);
    ASSERT_TRUE(s.drop_on(c.last, c.onto));
    ASSERT_TRUE(hands_over(s, c.from, c.to, c.badge));
    EXPECT_EQ(s.count(c.count), c.count_at_end);
    EXPECT_EQ(s.count("masks"), c.masks_before);
    expect_first_mask_counts(s, c.next, c.masks_before + 1);
    c.then(s);
}

INSTANTIATE_TEST_SUITE_P(
    Calculator, HandOvers,
    ::testing::Values(
        HandOver{"CaseToKeys",
                 [](CalculatorStage& s) {
                     s.pull_parts();
                     s.fit_parts(4);
                 },
                 CalculatorStage::new_part(4), CalculatorStage::target(4), 1, 2, 5, "tray", 5, kS2,
                 0,
                 [](CalculatorStage& s) {
                     EXPECT_FALSE(s.world.find_component<game::calculatorscene>()) << "the last stage has not started";
                     s.seconds(3);
                     EXPECT_FALSE(s.hint(5)) << "the stage-done badge goes 4 s after it came";
                 }},
        HandOver{"KeysToBack",
                 [](CalculatorStage& s) {
                     s.stage_one();
                     s.clean_keypad();
                     s.pull_keys();
                     s.fit_keys(6);
                 },
                 CalculatorStage::new_key(6), CalculatorStage::slot(6), 2, 3, 13, "keys", 14, kS3,
                 4,
                 [](CalculatorStage& s) {
                     // Every new key sits in the first slot, so it stays with the front.
                     for (int i = 0; i < 7; ++i)
                         EXPECT_EQ(s.at(CalculatorStage::new_key(i)).parent(), &s.at(CalculatorStage::slot(0))) << i;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The four masks under the keys: only the live one can be cleaned, each counts once however long it is
// rubbed, and the fourth sends the brush away and brings the tray for the keys.
TEST(CalculatorSteps, MasksUnderTheKeysCountOnceEach) {
    CalculatorStage s;
    s.stage_one();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string mask = kS2 + "Dirt/Dirt" + std::to_string(i);
        if (i + 1 < 4) {
            s.rub(kS2 + "Dirt/Dirt" + std::to_string(i + 1), 1.5);
            EXPECT_EQ(s.count("masks"), i) << "the next mask is not live yet";
        }
        s.rub(mask);
        EXPECT_EQ(s.count("masks"), i + 1);
        EXPECT_TRUE(s.at(mask).get_component<game::QuorinMasking>()->completed);
        s.rub(mask, 1.5);
        EXPECT_EQ(s.count("masks"), i + 1) << "rubbing a clean mask again counts nothing";
    }
    EXPECT_FALSE(s.collider_on(CalculatorStage::broken_key(0)));
    s.seconds(1.05);
    EXPECT_FALSE(s.at(kS2 + "Brush").active_self()) << "the brush leaves and is hidden";
    s.seconds(1.05);
    expect_at(s.at(kS2 + "Tray"), 4.3f, -4.1f, "the tray comes in");
    EXPECT_TRUE(s.collider_on(CalculatorStage::broken_key(0)));
    EXPECT_TRUE(s.hint(6));
}

// A drop whose piece turns while it shrinks or hops: the stage goes on when the tween the step waits for
// ends (the shrink of the seventh key, the turn of the second old cell), and the piece ends turned.
struct TurnCase {
    const char* name;
    std::function<void(CalculatorStage&)> before;
    std::string piece, target, tray;
    float turned;
    Vec3 scale;
    engine::Vec2 tray_at;
};

class TurnSteps : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnSteps, TheNextStepStartsWhenTheWaitedTweenEnds) {
    const TurnCase& c = GetParam();
    CalculatorStage s;
    c.before(s);
    auto& piece = s.at(c.piece);
    auto& tray = s.at(c.tray);
    ASSERT_TRUE(s.drop_on(c.piece, c.target));
    s.seconds(0.25);
    EXPECT_GT(std::abs(piece.rotation() - c.turned), 5.0f) << "still turning";
    s.seconds(0.2);
    expect_at(tray, c.tray_at.x, c.tray_at.y, "the tray waits for the piece");
    EXPECT_NE(piece.parent(), &tray);
    s.seconds(0.1);
    EXPECT_EQ(piece.parent(), &tray) << "taken along once the tween ends";
    EXPECT_NEAR(std::fmod(piece.rotation() + 360.0f, 360.0f), std::fmod(c.turned + 360.0f, 360.0f), 1e-2);
    EXPECT_GT(tray.local_position().x, c.tray_at.x) << "leaving";
    EXPECT_NEAR(piece.local_scale().x * tray.local_scale().x, c.scale.x, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Calculator, TurnSteps,
    ::testing::Values(
        TurnCase{"SeventhKey",
                 [](CalculatorStage& s) {
                     s.stage_one();
                     s.clean_keypad();
                     s.pull_keys(6);
                 },
                 CalculatorStage::broken_key(6), kS2 + "Tray", kS2 + "Tray", 90, {0.8f, 0.8f, 0}, {4.3f, -4.1f}},
        TurnCase{"SecondOldCell",
                 [](CalculatorStage& s) {
                     s.stage_one();
                     s.stage_two();
                     s.clean_back();
                     s.unscrew();
                     s.carry(kS3 + "Cover", kS3 + "CapPlace");
                     s.seconds(1.6);
                     s.carry(kS3 + "OldCells/Left", kS3 + "Tray");
                     s.seconds(0.6);
                 },
                 kS3 + "OldCells/Right", kS3 + "Tray", kS3 + "Tray", -90, {1, 1, 1}, {4.23f, -0.64f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The lid goes on: its drag and its box collider are taken off for good once the closing screws arrive,
// the screws are loose on the bench, and the second check at count 8 finds nothing to switch on.
TEST(CalculatorSteps, TheLidIsFixedAndTheClosingScrewsComeLoose) {
    CalculatorStage s;
    s.up_to_the_lid();
    EXPECT_EQ(s.count(), 8);
    EXPECT_TRUE(s.hint(21));
    auto& lid = s.at(kS3 + "Lid");
    engine::LogCapture log;
    ASSERT_TRUE(s.drop_on(kS3 + "Lid", kS3 + "Compartment"));
    EXPECT_FALSE(game::indications::instance->Indications[21]->get_component<engine::SpriteRenderer>()->enabled());
    EXPECT_EQ(lid.get_component<engine::SpriteRenderer>()->sorting_order(), 32);
    s.seconds(1.2);
    EXPECT_EQ(lid.get_component<game::Itemdrag>(), nullptr);
    EXPECT_EQ(lid.get_component<engine::BoxCollider2D>(), nullptr);
    expect_at(lid, 0.09f, 0.17f, "the lid on the compartment");
    expect_at(s.at(kS3 + "ScrewHolder"), 5.37f, -0.59f, "the closing screws are in");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.at("ClosingScrew" + std::to_string(i)).parent(), nullptr) << i;
    EXPECT_TRUE(s.hint(22));
    EXPECT_TRUE(s.hint(21)) << "switched on again by the second check, with nothing to show";
    EXPECT_EQ(s.count(), 8) << "the lid counts nothing";
    for (const engine::LogLine& l : log.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

// The first screwdriver after each of its four turns, and the second after its last one: the screw it
// turned stops, the screwdriver goes back (or away for good), and only the next target opens.
TEST(CalculatorSteps, EachTurnIsCheckedThreeSecondsLater) {
    CalculatorStage s;
    s.stage_one();
    s.stage_two();
    s.clean_back();
    auto& driver = s.at(kS3 + "Tools/Screwdriver");
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        auto& screw = s.at(kS3 + "Screws/Screw" + std::to_string(k - 1));
        ASSERT_TRUE(s.drop_on(kS3 + "Tools/Screwdriver", kS3 + "Screws/Screw" + std::to_string(k - 1)));
        EXPECT_EQ(s.count(), k);
        s.seconds(2.9);
        EXPECT_TRUE(screw.get_component<engine::Animator>()->enabled()) << "turning";
        s.seconds(0.15);
        EXPECT_FALSE(screw.get_component<engine::Animator>()->enabled());
        EXPECT_FALSE(driver.get_component<engine::Animator>()->enabled());
        s.seconds(1.0);
        if (k < 4) {
            expect_at(driver, -3.71f, 0.2f, "back at rest");
            EXPECT_TRUE(s.collider_on(kS3 + "Tools/Screwdriver"));
            EXPECT_TRUE(s.collider_on(kS3 + "Screws/Screw" + std::to_string(k)));
            EXPECT_TRUE(s.hint(14 + k));
        } else {
            expect_at(driver, -19.93f, -0.39f, "gone");
            EXPECT_FALSE(s.collider_on(kS3 + "Tools/Screwdriver"));
            EXPECT_TRUE(s.collider_on(kS3 + "Cover"));
            EXPECT_TRUE(s.collider_on(kS3 + "Lid"));
            EXPECT_TRUE(s.hint(18));
        }
        s.seconds(1.0);
        expect_at(screw, -0.2f, -8.15f, "the screw fell away");
    }
}

// Count 16: the second screwdriver leaves, then its collider comes back on and effect 1 plays,
// and a second later the level-complete panel shows with effect 0 and the skip offer cleared.
TEST(CalculatorSteps, TheLastTighteningEndsTheLevel) {
    CalculatorStage s;
    s.up_to_the_lid();
    s.close_lid();
    s.place_closing_screws();
    s.tighten(3);
    s.seconds(4.0);
    auto& driver = s.at(kS3 + "Tools/SecondScrewdriver");
    EXPECT_TRUE(s.hint(17));
    ASSERT_TRUE(s.drop_on(kS3 + "Tools/SecondScrewdriver", kS3 + "Compartment"));
    EXPECT_EQ(s.count(), 16);
    EXPECT_EQ(driver.get_component<engine::SpriteRenderer>()->sorting_order(), 34);
    s.seconds(3.05);
    EXPECT_FALSE(driver.get_component<engine::Animator>()->enabled());
    EXPECT_FALSE(s.at("ClosingScrew3").get_component<engine::Animator>()->enabled());
    EXPECT_FALSE(s.hint(17)) << "the last tightening took it off";
    auto& cover = s.at(kS3 + "Cover");
    const float cover_was = cover.position().x;
    s.seconds(1.0);
    expect_at(driver, -19.69f, -0.61f, "gone");
    expect_at(cover, -16.0f, 0.1f, "the old cover is off the mat too");
    EXPECT_LT(cover.position().x, cover_was);
    EXPECT_TRUE(effect_playing(1));
    EXPECT_TRUE(s.collider_on(kS3 + "Tools/SecondScrewdriver"));
    EXPECT_FALSE(s.at("LevelComplete").active_self());
    s.seconds(1.05);
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(effect_playing(0));
    EXPECT_FALSE(game::changescene::instance->skip_flow_active());
}

// The skip offer runs under "Calculator" only once the back shows (the controller that registers it sits
// on the back's targets); its reward asks for "Calculator_SkipReward", and the completion it keeps for a
// granted reward finishes the level.
TEST(CalculatorSteps, TheBackOffersItsCompletionToTheSkipFlow) {
    CalculatorStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "");
    s.stage_one();
    EXPECT_EQ(flow->current_skip_identifier(), "");
    s.stage_two();
    EXPECT_EQ(flow->current_skip_identifier(), "Calculator");
    ASSERT_TRUE(flow->skip_flow_active());

    flow->RequestSkipReward("test");
    s.frames(1);
    auto* ads = game::MaxSdkManager::instance(s.world);
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->rewardedAdLocation, "Calculator_SkipReward");
    ASSERT_TRUE(flow->skip_reward_in_progress());
    flow->OnSkipRewardResult(true);
    EXPECT_TRUE(s.at("LevelComplete").active_self());
    EXPECT_TRUE(effect_playing(0));
    EXPECT_EQ(flow->current_skip_identifier(), "");
}

// A new key dropped on another key's slot is not taken: it goes back and fits its own slot afterwards.
TEST(CalculatorSteps, AWrongDropSnapsBack) {
    CalculatorStage s;
    s.stage_one();
    s.clean_keypad();
    s.pull_keys();
    s.fit_keys(1);
    const std::string two = CalculatorStage::new_key(1);
    const Vec3 home = s.at(two).position();
    s.carry(two, CalculatorStage::slot(2));
    EXPECT_EQ(s.count("keys"), 8);
    s.seconds(0.6);
    EXPECT_NEAR(s.at(two).position().x, home.x, 1e-3);
    EXPECT_NEAR(s.at(two).position().y, home.y, 1e-3);
    EXPECT_TRUE(s.collider_on(two));
    EXPECT_TRUE(s.collider_on(CalculatorStage::slot(2)));
    s.carry(two, CalculatorStage::slot(1));
    EXPECT_EQ(s.count("keys"), 9);
}

// While the settings panel is open a part cannot be picked up, so nothing reaches the tray; once it is
// closed the same drag works.
TEST(CalculatorSteps, PartsIgnoreTheFingerWhileTheSettingsPanelIsOpen) {
    CalculatorStage s;
    s.seconds(1.05);
    const std::string chip = CalculatorStage::broken_part(0);
    const Vec3 home = s.at(chip).position();
    game::MainMenu::settingPanelCheck = true;
    s.carry(chip, kS1 + "Tray");
    s.seconds(0.6);
    EXPECT_EQ(s.count("tray"), 0);
    EXPECT_EQ(s.at(chip).position(), home);
    EXPECT_TRUE(s.hint(0));
    game::MainMenu::settingPanelCheck = false;
    s.carry(chip, kS1 + "Tray");
    EXPECT_EQ(s.count("tray"), 1);
    EXPECT_FALSE(s.hint(0));
    EXPECT_TRUE(s.hint(1));
}

}  // namespace
