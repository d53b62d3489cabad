// The flow walkthroughs played on the real gameplay scene, checked at their marked points: what the
// player sees (objects shown, buttons open), what the game stored and what reached analytics and ads.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/ads/MaxSdkManager.h"
#include "gameplay_world.h"

namespace {

using namespace gameplay_test;

// A tile's path is this prefix plus the level number counted from 1, so level 3 is
// "Selection/UI/Levels/Level3", with its lock and marker below it as "/Lock" and "/New". The
// stored unlock keys count from 0 instead: level 3 is LevelS2.
const std::string kTile = "Selection/UI/Levels/Level";

// Both halves must agree: a button that can be pressed under a visible lock counts as closed. The
// lock is read with active_self, so the answer does not depend on whether the tile's page is
// showing, and tiles 9 and 10 can be asked about from the first page. The button is dereferenced
// unchecked, so a tile without one crashes the test.
bool tile_open(Game& g, int level) {
    return g.get(kTile + std::to_string(level)).get_component<engine::Button>()->interactable() &&
           !g.get(kTile + std::to_string(level) + "/Lock").active_self();
}

// The placeholder keeps a missing manager apart from an empty location; returning "" for both
// would let the "interstitial-not-yet" check pass with no manager at all.
std::string interstitial_location(Game& g) {
    auto* m = game::MaxSdkManager::instance(g.world);
    return m ? m->interstitialAdLocation : "<no ad manager>";
}

TEST(FlowWalkthrough, FirstRunStoryOfferRewardCompletionAndNext) {
    Game g;
    ASSERT_TRUE(g.open_gameplay());
    // These live outside the lambda because one mark writes them and a later one reads them: the
    // level's start is taken at "level-started", the frozen game clock at "offer-not-yet", and
    // both are compared at "offer". The marks must therefore come in that order.
    double level_started = 0, game_clock = 0;
    const auto check = [&](const std::string& at) {
        if (at == "story") {
            EXPECT_TRUE(g.active("Story"));
            EXPECT_FALSE(g.active("Hud/Settings")) << "no level settings button over the story";
        } else if (at == "selection") {
            EXPECT_TRUE(g.root("Selection").active_self());
            EXPECT_FALSE(g.active("Story"));
            EXPECT_TRUE(g.active("Hud/Settings")) << "the settings button is back once the story has handed over";
            EXPECT_EQ(g.pref("firsttime"), 1) << "the story's end is stored";
            // Only the first level is open, and its "new" marker plays.
            for (const auto& [key, value] : g.world.prefs().all())
                EXPECT_TRUE(key.rfind("LevelS", 0) != 0 || key == "LevelS0") << "unexpected unlock " << key << " = " << value;
            EXPECT_TRUE(tile_open(g, 1));
            for (int level = 2; level <= 10; ++level) EXPECT_FALSE(tile_open(g, level)) << "level " << level;
            EXPECT_TRUE(g.active(kTile + "1/New"));
            EXPECT_TRUE(g.get(kTile + "1/New").get_component<engine::Animator>()->is_playing("lockanimation"));
            for (int level = 2; level <= 10; ++level) EXPECT_FALSE(g.active(kTile + std::to_string(level) + "/New"));
            // The first page: tiles 1 to 8.
            for (int level = 1; level <= 10; ++level) EXPECT_EQ(g.active(kTile + std::to_string(level)), level <= 8) << level;
        } else if (at == "level-started") {
            EXPECT_EQ(g.progressions("Level_2", "Started"), 0) << "a locked tile started its level";
            EXPECT_EQ(g.progressions("Level_1", "Started"), 1);
            EXPECT_TRUE(g.active("Levels/Phone"));
            EXPECT_FALSE(g.active("Levels/Laptop"));
            EXPECT_FALSE(g.root("Selection").active_self());
            EXPECT_TRUE(g.active("Hud/SkipButton"));
            EXPECT_EQ(g.flow().current_skip_identifier(), "Phone");
            // SelectedLevel counts from 0, so 0 here is the level that analytics calls Level_1.
            EXPECT_EQ(g.pref("SelectedLevel"), 0);
            // Puts the start of the level 1.5 s before this mark, in real time because the game
            // clock will be stopped. If the mark falls at 10.0 s, the start is 8.5 s and the offer
            // check needs a clock of at least 68.5 s.
            level_started = g.world.clock().real_time() - 1.5;
        } else if (at == "offer-not-yet") {
            EXPECT_EQ(g.world.time_scale(), 0.0f) << "the settings panel stops the game clock";
            game_clock = g.world.clock().time();
            EXPECT_FALSE(g.active("SkipOffer"));
        } else if (at == "offer") {
            // Only a lower bound: it catches an offer that opens too early by the real clock,
            // while "offer-not-yet" confirms that it was still closed at that earlier mark.
            EXPECT_GE(g.world.clock().real_time() - level_started, 60.0);
            EXPECT_TRUE(g.active("SkipOffer"));
            EXPECT_TRUE(g.active("Overlay/SettingsPanel"));
            EXPECT_DOUBLE_EQ(g.world.clock().time(), game_clock) << "the game clock stood still";
            // With the time scale at 0 those 3 s cannot pass, so No stays hidden for as long as
            // the settings panel holds the clock.
            EXPECT_FALSE(g.active("SkipOffer/Box/No")) << "No waits for 3 s of game time";
            EXPECT_EQ(g.world.time_scale(), 0.0f);
            // Opening the offer must not request an ad by itself; the single call is expected by
            // the "rewarded" mark.
            EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 0);
        } else if (at == "rewarded") {
            EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 1);
            EXPECT_EQ(g.ad_events("Reward", "Phone_SkipReward"), 1);
            EXPECT_EQ(g.pref("LevelS1"), 1) << "the reward unlocks level 2";
            EXPECT_TRUE(g.active("LevelComplete"));
            // The completion event is spelled "Level1", without the underscore of the "Level_1"
            // start event. The two strings are not interchangeable.
            EXPECT_EQ(g.progressions("Level1", "Completed"), 1);
            EXPECT_FALSE(g.flow().skip_flow_active());
            EXPECT_FALSE(g.active("Hud/SkipButton"));
            EXPECT_FALSE(g.active("SkipOffer"));
        } else if (at == "interstitial-not-yet") {
            // Together with the next mark this brackets the request: the level is already complete
            // but no location is set yet, and later it becomes "Level1_Complete".
            EXPECT_EQ(interstitial_location(g), "");
        } else if (at == "interstitial-requested") {
            EXPECT_EQ(interstitial_location(g), "Level1_Complete");
        } else if (at == "revealed") {
            EXPECT_EQ(g.ad_events("Interstitial", "Level1_Complete"), 1);
            EXPECT_FLOAT_EQ(g.get("LevelComplete/Box/Stars/Star1").local_scale().x, 2.0f);
            for (const char* b : {"Next", "Home", "Selection"})
                EXPECT_FLOAT_EQ(g.get(std::string("LevelComplete/Box/") + b).local_scale().x, 0.75f) << b;
        } else if (at == "next") {
            EXPECT_EQ(g.pref("unlock"), 2);
            EXPECT_EQ(g.pref("CompleteLevels"), 1);
            EXPECT_EQ(g.pref("firsttime"), 1);
            // Leaving takes two stages: the loading scene is active while sceneInd holds the
            // destination, and the gameplay scene is active again by "second-level".
            EXPECT_EQ(g.world.active_scene_index(), 2) << "Next leaves through the loading scene";
            EXPECT_EQ(game::LoadingScene::sceneInd, kGameplayScene);
        } else if (at == "second-level") {
            EXPECT_EQ(g.world.active_scene_index(), kGameplayScene);
            EXPECT_EQ(g.progressions("Level_2", "Started"), 1);
            EXPECT_TRUE(g.active("Levels/Laptop"));
            EXPECT_EQ(g.flow().current_skip_identifier(), "Laptop");
            EXPECT_TRUE(g.active("Hud/SkipButton")) << "level 3 is still locked";
        } else {
            ADD_FAILURE() << "unknown check " << at;
        }
    };
    std::vector<std::string> visited;
    EXPECT_TRUE(play(g, "flow_first_run.txt", check, visited));
    // Compares order and repeats as well as names. Without it, a mark that the script never
    // reached would skip its checks silently.
    EXPECT_EQ(visited, (std::vector<std::string>{"story", "selection", "level-started", "offer-not-yet", "offer", "rewarded", "interstitial-not-yet", "interstitial-requested", "revealed", "next", "second-level"}));
}

TEST(FlowWalkthrough, NextAndHomeFromTheLastUnlockedLevelAdvanceUnlockAndCompleteLevels) {
    // Declared before the game so that it exists while the game runs and is destroyed after it.
    engine::LogCapture log;
    Game g;
    ASSERT_TRUE(g.open_gameplay());
    const auto check = [&](const std::string& at) {
        if (at == "next") {
            EXPECT_EQ(g.pref("SelectedLevel"), 1);
            EXPECT_EQ(g.pref("LevelS2"), 1);
            EXPECT_EQ(g.pref("unlock"), 3);
            // The number matches SelectedLevel, the level being left counted from 0; the replay
            // test likewise expects 3 after level 4.
            EXPECT_EQ(log.count("INc No 1"), 1);
            EXPECT_EQ(g.pref("CompleteLevels"), 2);
        } else if (at == "home") {
            EXPECT_EQ(g.progressions("Level_3", "Started"), 1);
            EXPECT_EQ(g.pref("LevelS3"), 1);
            EXPECT_EQ(g.pref("unlock"), 4);
            EXPECT_EQ(g.pref("CompleteLevels"), 3);
            EXPECT_EQ(game::LoadingScene::sceneInd, 1) << "Home goes to the main menu";
        } else if (at == "menu") {
            EXPECT_EQ(g.world.active_scene_name(), "1.MainMenu");
        } else {
            ADD_FAILURE() << "unknown check " << at;
        }
    };
    std::vector<std::string> visited;
    EXPECT_TRUE(play(g, "flow_progress.txt", check, visited));
    EXPECT_EQ(visited, (std::vector<std::string>{"next", "home", "menu"}));
}

TEST(FlowWalkthrough, ReplayLeavesUnlockAloneNextStepsOverAdUnlocksHomeTurnsThePage) {
    engine::LogCapture log;
    Game g;
    ASSERT_TRUE(g.open_gameplay());
    const auto check = [&](const std::string& at) {
        if (at == "replay") {
            EXPECT_EQ(g.progressions("Level_2", "Started"), 1);
            EXPECT_EQ(g.pref("unlock"), 4) << "level 2 was not the last unlocked one";
            EXPECT_EQ(g.pref("CompleteLevels"), 4);
        } else if (at == "ads-unlock") {
            EXPECT_EQ(g.progressions("Level_4", "Started"), 1);
            // Leaving level 4 would normally give 5; passing over 5 and 6 gives 7. CompleteLevels
            // still rises by just one, from 4 to 5.
            EXPECT_EQ(g.pref("unlock"), 7) << "levels 5 and 6 are marked in AdsUnlock";
            EXPECT_EQ(log.count("INc No 3"), 1);
            EXPECT_EQ(g.pref("CompleteLevels"), 5);
        } else if (at == "home-page-turn") {
            EXPECT_EQ(g.progressions("Level_8", "Started"), 1);
            EXPECT_EQ(g.pref("unlock"), 9);
            // Pages count from 0 and the first holds tiles 1 to 8, so an unlock of 9 belongs to
            // page index 1.
            EXPECT_EQ(game::nextlevelscripts::currentIndex, 1) << "the selection screen reopens on its second page";
        } else {
            ADD_FAILURE() << "unknown check " << at;
        }
    };
    std::vector<std::string> visited;
    EXPECT_TRUE(play(g, "flow_replay.txt", check, visited));
    EXPECT_EQ(visited, (std::vector<std::string>{"replay", "ads-unlock", "home-page-turn"}));
}

TEST(FlowWalkthrough, LevelsUnlockedBeforeLeavingThroughSelectionStayOpen) {
    Game g;
    ASSERT_TRUE(g.open_gameplay());
    const auto check = [&](const std::string& at) {
        if (at == "opened") {
            EXPECT_TRUE(tile_open(g, 1));
            EXPECT_TRUE(tile_open(g, 2));
            EXPECT_FALSE(tile_open(g, 3));
        } else if (at == "left") {
            // LevelS2 is level 3, which was still closed at "opened". This key records the unlock
            // while the "unlock" value stays behind, and tile 3 must be open at "back" all the
            // same.
            EXPECT_EQ(g.pref("LevelS2"), 1);
            EXPECT_EQ(g.pref("unlock"), -1) << "Selection does not advance unlock";
            EXPECT_EQ(game::LoadingScene::sceneInd, kGameplayScene);
        } else if (at == "back") {
            for (int level = 1; level <= 3; ++level) EXPECT_TRUE(tile_open(g, level)) << level;
            for (int level = 4; level <= 10; ++level) EXPECT_FALSE(tile_open(g, level)) << level;
            EXPECT_TRUE(g.active(kTile + "3/New")) << "the marker sits on the highest open level";
        } else if (at == "third-level") {
            // Goes beyond the tile looking open: level 3 has to start as well.
            EXPECT_EQ(g.progressions("Level_3", "Started"), 1);
        } else {
            ADD_FAILURE() << "unknown check " << at;
        }
    };
    std::vector<std::string> visited;
    EXPECT_TRUE(play(g, "flow_selection_return.txt", check, visited));
    EXPECT_EQ(visited, (std::vector<std::string>{"opened", "left", "back", "third-level"}));
}

}  // namespace
