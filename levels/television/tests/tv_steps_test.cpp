// The steps of the television level that carry most faults, played on the level's own scene file through
// the real input path: the turn from the front to the back, the screws out and in, and the two screwdrivers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "levels/level_stage.h"

using engine::Vec3;
using level_test::expect_at;

namespace {

const engine::Vec2 kScrewdriverWaits{5.91f, 1.3f};
const engine::Vec2 kTightenerWaits{5.91f, 0.01f};

class TvStage : public level_test::LevelStage {
public:
    TvStage() : LevelStage("Television") {}

    static std::string screw(int i) { return "Back/Screw" + std::to_string(i); }
    static std::string new_screw(int i) { return "Back/ScrewHolder/NewScrew" + std::to_string(i); }
    static std::string hole(int i) { return "Back/Hole" + std::to_string(i); }

    // ---- the script up to a given point, the way a player does it ----
    void turn_round() {
        tap("Front/Cover");
        seconds(2.1);
        carry("Front/NewScreen", "Front/ScreenBay");
        seconds(3.1);  // the landing, 1.5 s, and the screwdriver coming in
    }
    void unscrew(int screws = 4) {
        for (int i = 0; i < screws; ++i) {
            carry("Back/Screwdriver", screw(i));
            seconds(4.1);  // landing, turning, back
        }
    }
    void empty_the_back() {
        tap("Back/Cover");
        seconds(2.1);
        carry("Back/PowerBroken", "Back/Tray");
        seconds(1.1);
        carry("Back/MainBroken", "Back/Tray");
        seconds(2.6);  // the tray leaves, the holder comes
    }
    void fit_parts() {
        carry("Back/BoardHolder/PowerNew", "Back/Bays");
        seconds(1.1);
        carry("Back/BoardHolder/MainNew", "Back/Bays2");
        seconds(2.6);
        carry("Back/CoverFrame/NewCover", "Back/Bays");
        seconds(1.6);
    }
    void set_screws(int screws = 4) {
        for (int i = 0; i < screws; ++i) {
            carry(new_screw(i), hole(i));
            seconds(i < 3 ? 0.7 : 1.1);
        }
    }
    void to_the_new_screws() {
        turn_round();
        unscrew();
        empty_the_back();
        fit_parts();
    }
};

TEST(TelevisionSteps, StartsOnTheFrontWithTheCrackedCoverToTap) {
    TvStage s;
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.count(), 0);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.at("Front").active_self());
    EXPECT_FALSE(s.at("Back").active_self());
    EXPECT_TRUE(s.collider_on("Front/Cover"));
    EXPECT_FALSE(s.collider_on("Front/NewScreen"));
}

// The new screen changes no count; the set turns 1.5 s after the screen has landed, and the first screw's
// hint shows only when the screwdriver has arrived.
TEST(TelevisionSteps, TurnsFromFrontToBackAfterTheNewScreenLands) {
    TvStage s;
    s.tap("Front/Cover");
    EXPECT_FALSE(s.hint(0));
    EXPECT_TRUE(s.effect_playing(7));
    EXPECT_FALSE(s.collider_on("Front/Cover"));
    s.seconds(2.1);
    EXPECT_GT(s.at("Front/Cover").local_position().x, 40.0f) << "flies off";
    expect_at(s.at("Front/NewScreen"), 3.34f, -3.02f, "new screen waiting");
    EXPECT_TRUE(s.collider_on("Front/NewScreen"));
    EXPECT_TRUE(s.hint(1));

    ASSERT_TRUE(s.drop_on("Front/NewScreen", "Front/ScreenBay"));
    EXPECT_EQ(s.count(), 0);
    EXPECT_FALSE(s.hint(1));
    EXPECT_FALSE(s.collider_on("Front/ScreenBay"));
    s.seconds(0.5);
    expect_at(s.at("Front/NewScreen"), -0.28f, 0.28f, "new screen in the bezel");
    s.seconds(1.4);
    EXPECT_TRUE(s.at("Front").active_self()) << "still the front 1.4 s after the landing";
    EXPECT_FALSE(s.at("Back").active_self());
    EXPECT_NEAR(s.at("Front/NewScreen").local_scale().x, 1.0f, 1e-4);
    s.seconds(0.15);
    EXPECT_FALSE(s.at("Front").active_self());
    EXPECT_TRUE(s.at("Back").active_self());
    EXPECT_FALSE(s.hint(5));
    s.seconds(0.8);
    EXPECT_FALSE(s.hint(5)) << "the screwdriver is still coming";
    s.seconds(0.25);
    expect_at(s.at("Back/Screwdriver"), kScrewdriverWaits.x, kScrewdriverWaits.y, "screwdriver in");
    EXPECT_TRUE(s.hint(5));
}

// Each screw: the screwdriver lands on it, both turn for 3 s, the screw falls out of view and the next one
// opens; the fourth sends the screwdriver away and opens the back cover instead.
TEST(TelevisionSteps, FourScrewsComeOutOneAtATime) {
    TvStage s;
    s.turn_round();
    const engine::Vec2 lands[] = {{-5.35f, 4.76f}, {4.83f, 4.8f}, {-5.32f, -0.92f}, {4.77f, -0.94f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(s.collider_on(TvStage::screw(j)), j == i) << "screw " << j;
        EXPECT_TRUE(s.hint(5 + i));
        ASSERT_TRUE(s.drop_on("Back/Screwdriver", TvStage::screw(i)));
        EXPECT_EQ(s.count(), i + 1);
        EXPECT_FALSE(s.hint(5 + i));
        EXPECT_FALSE(s.collider_on(TvStage::screw(i)));
        EXPECT_FALSE(s.collider_on("Back/Screwdriver")) << "consumed";
        s.seconds(0.5);
        expect_at(s.at("Back/Screwdriver"), lands[i].x, lands[i].y, "on the screw");
        EXPECT_TRUE(s.animator_on("Back/Screwdriver"));
        EXPECT_TRUE(s.animator_on(TvStage::screw(i)));
        s.seconds(2.9);
        EXPECT_TRUE(s.animator_on(TvStage::screw(i))) << "still turning";
        s.seconds(0.15);
        EXPECT_FALSE(s.animator_on("Back/Screwdriver"));
        EXPECT_FALSE(s.animator_on(TvStage::screw(i)));
        EXPECT_GT(s.at(TvStage::screw(i)).local_scale().x, 1.2f) << "keeps the pose it was turned out to";
        s.seconds(0.55);
        expect_at(s.at(TvStage::screw(i)), 0.28f, -11.41f, "fallen out of view");
        if (i < 3) {
            expect_at(s.at("Back/Screwdriver"), kScrewdriverWaits.x, kScrewdriverWaits.y, "back to wait");
            EXPECT_TRUE(s.collider_on("Back/Screwdriver"));
            EXPECT_FALSE(s.collider_on("Back/Cover"));
        }
    }
    expect_at(s.at("Back/Screwdriver"), 36.76f, 1.43f, "the screwdriver leaves");
    EXPECT_FALSE(s.collider_on("Back/Screwdriver"));
    EXPECT_TRUE(s.collider_on("Back/Cover"));
    EXPECT_TRUE(s.hint(0));
}

// The red screwdriver undoes the old screws and leaves; the new screws go in one at a time; the blue one
// comes after the fourth and tightens them, leaving each turned in.
TEST(TelevisionSteps, TheSecondScrewdriverTightensTheNewScrews) {
    TvStage s;
    s.to_the_new_screws();
    EXPECT_EQ(s.count(), 9);
    expect_at(s.at("Back/ScrewHolder"), -0.1f, -4.2f, "screw holder in");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(s.collider_on(TvStage::new_screw(j)), j == i) << "new screw " << j;
            EXPECT_EQ(s.collider_on(TvStage::hole(j)), j == i) << "hole " << j;
        }
        ASSERT_TRUE(s.drop_on(TvStage::new_screw(i), TvStage::hole(i)));
        EXPECT_EQ(s.count(), 10 + i);
        s.seconds(0.55);
        // Each lands on its hole and stays in sight there, the last one too.
        const Vec3 screw = s.at(TvStage::new_screw(i)).position();
        const Vec3 hole = s.at(TvStage::hole(i)).position();
        EXPECT_NEAR(screw.x, hole.x, 1e-3);
        EXPECT_NEAR(screw.y, hole.y, 1e-3);
        EXPECT_TRUE(s.at(TvStage::new_screw(i)).active_in_hierarchy());
        EXPECT_EQ(s.at(TvStage::new_screw(i)).parent(), &s.at(TvStage::hole(i)));
    }
    EXPECT_FALSE(s.at("Back/ScrewHolder").active_self());
    EXPECT_FALSE(s.hint(5));
    s.seconds(0.5);
    expect_at(s.at("Back/Tightener"), kTightenerWaits.x, kTightenerWaits.y, "tightener in");
    EXPECT_GT(s.at("Back/Screwdriver").local_position().x, 30.0f) << "the red one stays away";
    EXPECT_TRUE(s.collider_on(TvStage::hole(0)));
    EXPECT_TRUE(s.hint(5));

    const engine::Vec2 lands[] = {{-5.33f, 4.83f}, {4.78f, 4.84f}, {-5.338f, -0.873f}, {4.78f, -0.882f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(s.drop_on("Back/Tightener", TvStage::hole(i)));
        EXPECT_EQ(s.count(), 14 + i);
        EXPECT_EQ(s.sorting_order("Back/Tightener"), 32) << "above the screw before it jumps";
        EXPECT_FALSE(s.hint(5 + i));
        s.seconds(0.5);
        expect_at(s.at("Back/Tightener"), lands[i].x, lands[i].y, "on the screw");
        EXPECT_TRUE(s.animator_on("Back/Tightener"));
        EXPECT_TRUE(s.animator_on(TvStage::new_screw(i)));
        s.seconds(3.05);
        EXPECT_FALSE(s.animator_on(TvStage::new_screw(i)));
        EXPECT_LT(s.at(TvStage::new_screw(i)).local_scale().x, 0.9f) << "stays turned in";
        s.seconds(0.5);
        if (i < 3) {
            expect_at(s.at("Back/Tightener"), kTightenerWaits.x, kTightenerWaits.y, "back to wait");
            EXPECT_TRUE(s.hint(6 + i));
            EXPECT_TRUE(s.collider_on("Back/Tightener"));
            EXPECT_TRUE(s.collider_on(TvStage::hole(i + 1)));
            EXPECT_FALSE(s.completed());
        }
    }
    expect_at(s.at("Back/Tightener"), 37.22f, -1.77f, "the tightener leaves");
    EXPECT_TRUE(s.effect_playing(1));
    s.seconds(1.3);
    EXPECT_FALSE(s.completed());
    s.seconds(0.25);
    EXPECT_TRUE(s.completed()) << "1.5 s after the tightener has left";
    EXPECT_TRUE(s.effect_playing(0));
    EXPECT_EQ(s.count(), 17);
}

// The two broken boards go into the tray one after the other, the first turned on its side; then the
// holder with the new boards comes in.
TEST(TelevisionSteps, BrokenBoardsIntoTheTrayThenTheNewPartsCome) {
    TvStage s;
    s.turn_round();
    s.unscrew();
    s.tap("Back/Cover");
    s.seconds(2.1);
    expect_at(s.at("Back/Tray"), 3.94f, -3.73f, "tray in");
    EXPECT_TRUE(s.hint(9));
    EXPECT_FALSE(s.collider_on("Back/MainBroken"));
    ASSERT_TRUE(s.drop_on("Back/PowerBroken", "Back/Tray"));
    EXPECT_EQ(s.count(), 5);
    s.seconds(1.05);
    EXPECT_NEAR(std::remainder(s.at("Back/PowerBroken").rotation(), 360.0f), 90.0f, 1e-2);
    EXPECT_EQ(s.at("Back/PowerBroken").parent(), &s.at("Back/Tray"));
    EXPECT_TRUE(s.collider_on("Back/MainBroken"));
    EXPECT_TRUE(s.hint(10));
    s.carry("Back/MainBroken", "Back/Tray");
    EXPECT_EQ(s.count(), 6);
    s.seconds(2.6);
    EXPECT_GT(s.at("Back/Tray").local_position().x, 40.0f) << "the tray leaves with both boards";
    expect_at(s.at("Back/BoardHolder"), 3.94f, -3.74f, "holder in");
    EXPECT_TRUE(s.collider_on("Back/Bays"));
    EXPECT_FALSE(s.collider_on("Back/Bays2"));

    // The first new board turns upright and lands where the broken one was; the second one opens.
    ASSERT_TRUE(s.drop_on("Back/BoardHolder/PowerNew", "Back/Bays"));
    EXPECT_EQ(s.count(), 7);
    s.seconds(1.05);
    EXPECT_NEAR(std::remainder(s.at("Back/BoardHolder/PowerNew").rotation(), 360.0f), 0.0f, 1e-2);
    EXPECT_NEAR(s.at("Back/BoardHolder/PowerNew").position().x, 0.6f, 1e-3);
    EXPECT_NEAR(s.at("Back/BoardHolder/PowerNew").position().y, -0.3f, 2e-3);
    EXPECT_TRUE(s.collider_on("Back/BoardHolder/MainNew"));
    EXPECT_TRUE(s.collider_on("Back/Bays2"));
}

// A tool let go away from its target goes back to where it was picked up and counts nothing.
TEST(TelevisionSteps, AWrongDropSnapsBack) {
    TvStage s;
    s.turn_round();
    // The second screw is not open yet.
    s.carry("Back/Screwdriver", TvStage::screw(1));
    EXPECT_EQ(s.count(), 0);
    s.seconds(0.6);
    expect_at(s.at("Back/Screwdriver"), kScrewdriverWaits.x, kScrewdriverWaits.y, "back where it waited");
    EXPECT_TRUE(s.collider_on("Back/Screwdriver"));
    EXPECT_FALSE(s.animator_on(TvStage::screw(1)));
    // The right screw still takes it.
    s.carry("Back/Screwdriver", TvStage::screw(0));
    EXPECT_EQ(s.count(), 1);
}

// While the settings panel is open the covers ignore taps and the screwdriver cannot be picked up.
TEST(TelevisionSteps, TapsAndDropsIgnoredWhileTheSettingsPanelIsOpen) {
    TvStage s;
    const Vec3 cover = s.at("Front/Cover").position();
    game::MainMenu::settingPanelCheck = true;
    s.tap("Front/Cover");
    s.seconds(2.1);
    EXPECT_EQ(s.at("Front/Cover").position(), cover);
    EXPECT_TRUE(s.hint(0));
    EXPECT_TRUE(s.collider_on("Front/Cover"));
    game::MainMenu::settingPanelCheck = false;

    s.tap("Front/Cover");
    s.seconds(2.1);
    s.carry("Front/NewScreen", "Front/ScreenBay");
    s.seconds(3.1);
    s.unscrew();
    game::MainMenu::settingPanelCheck = true;
    s.tap("Back/Cover");
    s.seconds(2.1);
    EXPECT_TRUE(s.collider_on("Back/Cover"));
    EXPECT_TRUE(s.hint(0));
    game::MainMenu::settingPanelCheck = false;
    s.tap("Back/Cover");
    EXPECT_FALSE(s.collider_on("Back/Cover"));
}

TEST(TelevisionSteps, ThePressOnAToolIsIgnoredWhileTheSettingsPanelIsOpen) {
    TvStage s;
    s.turn_round();
    game::MainMenu::settingPanelCheck = true;
    s.carry("Back/Screwdriver", TvStage::screw(0));
    game::MainMenu::settingPanelCheck = false;
    s.seconds(0.6);
    EXPECT_EQ(s.count(), 0);
    expect_at(s.at("Back/Screwdriver"), kScrewdriverWaits.x, kScrewdriverWaits.y, "never picked up");
}

}  // namespace

namespace {

// The level offers itself to the skip flow under "TV" from the front and again from the back; a granted
// reward then completes it at once, and the level's own completion clears the offer too.
TEST(TelevisionSteps, TheSkipOfferRunsUnderItsContext) {
    TvStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "TV");
    s.turn_round();
    EXPECT_EQ(flow->current_skip_identifier(), "TV") << "the copies on the back register when it opens";

    flow->success();
    EXPECT_TRUE(s.completed());
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_EQ(s.count(), 0) << "no step was played";
}

TEST(TelevisionSteps, CompletingClearsTheSkipOffer) {
    TvStage s;
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    s.at("Front/ScreenBay").send_message("LevelcompleteActive");
    EXPECT_TRUE(s.completed());
    EXPECT_TRUE(s.effect_playing(0));
    EXPECT_EQ(flow->current_skip_identifier(), "");
    EXPECT_FALSE(flow->skip_flow_active());
}

}  // namespace

namespace {

// Moves off the walkthrough's path, through the real input path: each is refused (the tool goes back
// where it was picked up and nothing counts), and the level still plays on to its panel.
enum TvPhase { kTurn, kUnscrew, kEmpty, kParts, kScrewsIn, kTighten, kTvEnd };

// Each phase from the part of it the count has reached, so a case can stop inside one and go on.
void play(TvStage& s, TvPhase from, TvPhase to) {
    const std::function<void()> phases[] = {
        [&] { s.turn_round(); },
        [&] {
            for (int i = s.count(); i < 4; ++i) {
                s.carry("Back/Screwdriver", TvStage::screw(i));
                s.seconds(4.1);
            }
        },
        [&] { s.empty_the_back(); },
        [&] { s.fit_parts(); },
        [&] {
            for (int i = s.count() - 9; i < 4; ++i) {
                s.carry(TvStage::new_screw(i), TvStage::hole(i));
                s.seconds(i < 3 ? 0.7 : 1.1);
            }
        },
        [&] {
            for (int i = s.count() - 13; i < 4; ++i) {
                s.carry("Back/Tightener", TvStage::hole(i));
                s.seconds(4.1);
            }
            s.seconds(1.6);
        },
    };
    for (int p = from; p < to; ++p) phases[p]();
}

struct TvOffScript {
    const char* name;
    TvPhase played;  // phases played before
    std::function<void(TvStage&)> lead_in;  // what of the next phase is played before the move
    const char* tool;
    const char* target;
};

// The two screwdrivers share the screw targets with the new screws, and both wait with their colliders
// on: the blue one out of sight from the start, the red one switched back on after the fourth new screw.
// Dropped there they used to count as a step of their own and the level never reached its panel.
void first_screw_in(TvStage& s) {
    s.carry(TvStage::new_screw(0), TvStage::hole(0));
    s.seconds(0.7);
}

void first_screw_tightened(TvStage& s) {
    s.carry("Back/Tightener", TvStage::hole(0));
    s.seconds(4.1);
}

const TvOffScript kTvCases[] = {
    {"TheWaitingTightenerOnTheFirstOldScrew", kUnscrew, nullptr, "Back/Tightener", "Back/Screw0"},
    {"TheWaitingTightenerOnTheSecondHoleWhileTheScrewsGoIn", kScrewsIn, first_screw_in, "Back/Tightener",
     "Back/Hole1"},
    {"TheRedScrewdriverOnTheSecondHoleWhileTheScrewsAreTightened", kTighten, first_screw_tightened,
     "Back/Screwdriver", "Back/Hole1"},
};

class TelevisionOffScript : public ::testing::TestWithParam<TvOffScript> {};

TEST_P(TelevisionOffScript, TheDropIsRefusedAndTheLevelStillFinishes) {
    const TvOffScript& c = GetParam();
    TvStage s;
    play(s, kTurn, c.played);
    if (c.lead_in) c.lead_in(s);
    const int before = s.count();
    ASSERT_TRUE(s.collider_on(c.tool)) << "the level leaves it free to pick up";
    ASSERT_TRUE(s.collider_on(c.target));
    const Vec3 home = s.at(c.tool).position();

    s.carry(c.tool, c.target);
    EXPECT_EQ(s.count(), before);
    EXPECT_TRUE(s.collider_on(c.target)) << "the target still waits for its own step";
    s.seconds(0.6);
    EXPECT_NEAR(s.at(c.tool).position().x, home.x, 1e-3);
    EXPECT_NEAR(s.at(c.tool).position().y, home.y, 1e-3);
    EXPECT_FALSE(s.animator_on(c.tool));

    play(s, c.played, kTvEnd);
    EXPECT_TRUE(s.completed()) << "count " << s.count();
    EXPECT_EQ(s.count(), 17);
}

INSTANTIATE_TEST_SUITE_P(Television, TelevisionOffScript, ::testing::ValuesIn(kTvCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
