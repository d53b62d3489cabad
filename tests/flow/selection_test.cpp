// The selection screen: locks, markers, the opening delay, the pager, and the two ways out of a level.
#include <gtest/gtest.h>

#include "common/missing_lines.h"
#include "engine/core/log.h"
#include "flow_world.h"

using namespace flow_test;

namespace {

TEST(Selection, LockScanShowsUnlockedLevelsAndTheirMarker) {
    // The stored flags open indexes 1 to 3 and index 0 needs none, so 0 to 3 are unlocked; only
    // the furthest, 3, carries the New marker.
    FlowWorld f({{"LevelS1", 1}, {"LevelS2", 1}, {"LevelS3", 1}, {"firsttime", 1}});
    for (int i = 0; i < kLevels; ++i) {
        const std::string b = "Selection/Button" + std::to_string(i);
        EXPECT_EQ(f.find(b + "/Lock" + std::to_string(i)).active_self(), i > 3) << i;
        EXPECT_EQ(f.button(b).interactable(), i <= 3) << i;
        EXPECT_EQ(f.find(b + "/New" + std::to_string(i)).active_self(), i == 3) << i;
    }
    EXPECT_EQ(f.pref("LevelS0"), 1);  // level 1 is always open
}

TEST(Selection, OpeningShowsStoryOnFirstRunAndSelectionAfter) {
    struct Case {
        int firsttime;
        bool story;
        double delay;
    };
    // Each delay is bracketed: on a later run the heart must still be idle at 4.4 s and playing by
    // 4.6 s; on the first run, with the story up, at 20.9 s and 21.1 s.
    for (const Case c : {Case{0, true, 21}, Case{1, false, 4.5}}) {
        FlowWorld f({{"firsttime", c.firsttime}});
        EXPECT_EQ(f.active("Story"), c.story);
        EXPECT_EQ(f.active("Selection"), !c.story);
        auto& heart = *f.find("Heart").get_component<engine::ParticleSystem>();
        f.run(c.delay - 0.1);
        EXPECT_FALSE(heart.is_playing()) << c.firsttime;
        f.run(0.2);
        EXPECT_TRUE(heart.is_playing()) << c.firsttime;
    }
}

TEST(Selection, StartingALevelShowsItsPanelAndReportsIt) {
    FlowWorld f({{"firsttime", 1}});
    f.start_level(2);
    for (int i = 0; i < kLevels; ++i) EXPECT_EQ(f.active("Levels/Level" + std::to_string(i)), i == 2);
    EXPECT_FALSE(f.active("Selection"));
    EXPECT_TRUE(f.active("Loading"));
    EXPECT_EQ(f.pref("SelectedLevel"), 2);
    auto started = f.analytics("ProgressionEvent");
    ASSERT_FALSE(started.empty());
    // Panels and SelectedLevel count from 0, the reported stage from 1, so index 2 is Level_3.
    EXPECT_EQ(started.back().value("stage", ""), "Level_3");
}

// After the last level there is no Next: Home and Levels close up around the panel's middle, once, however
// often the check runs; before any other level's panel they stay where the scene put them.
TEST(Selection, WithoutNextTheTwoButtonsLeftStandCentred) {
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "last level" : "another level");
        FlowWorld f({{"firsttime", 1}});
        const int level = last ? kLevels - 1 : 2;
        // Points level20 at this world's last panel, so that index kLevels - 1 counts as the last
        // level and index 2 does not.
        f.flow().level20 = f.flow().Levels1[kLevels - 1];
        f.find("HomeBtn").set_local_position({-240, -180, 0});
        f.find("SelectionBtn").set_local_position({0, -180, 0});
        f.find("NextBtn").set_local_position({240, -180, 0});
        f.start_level(level);
        // The second call must not move the buttons again: both shift right by 120, half their 240
        // spacing, from -240 and 0 to -120 and 120. Shifting twice would leave them at 0 and 240.
        for (int i = 0; i < 2; ++i) f.flow().checklevel();
        EXPECT_EQ(f.find("NextBtn").active_self(), !last);
        EXPECT_FLOAT_EQ(f.find("HomeBtn").local_position().x, last ? -120.0f : -240.0f);
        EXPECT_FLOAT_EQ(f.find("SelectionBtn").local_position().x, last ? 120.0f : 0.0f);
        EXPECT_FLOAT_EQ(f.find("HomeBtn").local_position().y, -180.0f);
    }
}

TEST(Selection, AMissingAnalyticsWrapperLosesTheEventsNotTheGame) {
    engine::LogCapture log;
    // Takes the two missing lines, which would otherwise fail the test; the capture beside it
    // counts the same messages.
    missing_lines::Expected missing;
    ads_test::Parts parts;
    parts.analytics = false;
    FlowWorld f({{"firsttime", 1}}, kLevels, parts);
    f.start_level(0);
    f.flow().LevelCompleteFun();
    EXPECT_EQ(f.pref("LevelS1"), 1);
    EXPECT_EQ(log.count("No analytics wrapper"), 2);
    EXPECT_EQ(missing.lines().size(), 2u);
}

TEST(Selection, PagerOfTwentyButtons) {
    FlowWorld f({{"firsttime", 1}}, 20);
    auto& pager = *game::nextlevelscripts::instance;
    // Eight buttons to a page: 0 to 7, 8 to 15, then a short last page of 16 to 19.
    EXPECT_EQ(pager.pages(), 3);
    EXPECT_FALSE(pager.leftButton->interactable());
    EXPECT_TRUE(pager.rightButton->interactable());
    pager.ScrollRight();
    pager.ScrollRight();
    f.run(0.2);
    EXPECT_EQ(game::nextlevelscripts::currentIndex, 2);
    EXPECT_FALSE(pager.rightButton->interactable());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pager.buttons[i]->active_self(), i >= 16) << i;
    pager.ScrollRight();  // wraps round
    f.run(0.2);
    EXPECT_EQ(game::nextlevelscripts::currentIndex, 0);
    EXPECT_TRUE(pager.buttons[0]->active_self());
    // Wraps the other way, from the first page to the last; the index is read without running a
    // frame, so it has to change within the call.
    pager.ScrollLeft();
    EXPECT_EQ(game::nextlevelscripts::currentIndex, 2);
}

// "unlock" as the Next and Home exits advance it.
TEST(Selection, NextAndHomeAdvanceUnlockFromTheFrontierOnly) {
    struct Case {
        const char* what;
        int unlock;       // -1: absent
        int selected;
        std::vector<int> ads_unlocked;
        int after_next, after_home;
    };
    // unlock counts levels from 1 while selected is an index, so 3 with 2 is the frontier and
    // moves to 4, while 5 with 1 stays. With 4 and 5 unlocked by ads, Next skips to 6 but Home
    // stops at 4. An absent value ends at 2.
    const Case cases[] = {
        {"first exit", -1, 0, {}, 2, 2},
        {"from the frontier", 3, 2, {}, 4, 4},
        {"behind the frontier", 5, 1, {}, 5, 5},
        {"over ad-unlocked levels", 3, 2, {4, 5}, 6, 4},
    };
    for (const auto& c : cases)
        for (bool home : {false, true}) {
            std::vector<std::pair<std::string, int>> prefs{{"firsttime", 1}, {"SelectedLevel", c.selected}};
            if (c.unlock >= 0) prefs.emplace_back("unlock", c.unlock);
            for (int a : c.ads_unlocked) prefs.emplace_back("AdsUnlock" + std::to_string(a), 1);
            FlowWorld f(prefs);
            home ? f.flow().Homebutton() : f.flow().next();
            EXPECT_EQ(f.pref("unlock"), home ? c.after_home : c.after_next) << c.what << (home ? " home" : " next");
            EXPECT_EQ(f.pref("firsttime"), 1);
            EXPECT_EQ(f.pref("CompleteLevels"), 1) << c.what;
            // sceneInd holds where to go after the loading scene: 1 for Home, 3 for Next. The
            // loading scene itself, index 2, is the active one a frame later.
            EXPECT_EQ(game::LoadingScene::sceneInd, home ? 1 : 3);
            f.frame();
            EXPECT_EQ(f.world.active_scene_index(), 2) << "both exits go through the loading scene";
        }
}

// The stored rolling index as the lock display reads it back, then one exit rolls it on.
TEST(Selection, CompleteLevelsOutOfRangeStartsAgainAtTheFirstLevel) {
    struct Case {
        int stored, after;
    };
    // Valid indexes run from 0 to kLevels - 1. The last one rolls over to 0; kLevels, -5 and -1
    // are read as 0 first, so the exit takes them to 1.
    for (const Case c : {Case{3, 4}, Case{kLevels - 1, 0}, Case{kLevels, 1}, Case{-5, 1}, Case{-1, 1}})
        for (bool home : {false, true}) {
            FlowWorld f({{"firsttime", 1}, {"CompleteLevels", c.stored}});
            f.flow().checkallafteranimationinstart();
            home ? f.flow().Homebutton() : f.flow().next();
            ASSERT_EQ(f.pref("CompleteLevels"), c.after) << c.stored << (home ? " home" : " next");
            EXPECT_TRUE(f.find("Selection/Button" + std::to_string(c.after)).active_self()) << c.stored;
        }
}

TEST(Selection, HomeTurnsThePageAtNineAndSeventeen) {
    // Each selected level is the frontier, so Home moves unlock on by one: 8 to 9 and 16 to 17
    // each turn a single page, from index 0 to 1, while 9 to 10 turns none.
    for (int unlock : {8, 16, 9}) {
        FlowWorld f({{"firsttime", 1}, {"unlock", unlock}, {"SelectedLevel", unlock - 1}}, 20);
        f.flow().Homebutton();
        f.run(0.2);
        EXPECT_EQ(game::nextlevelscripts::currentIndex, unlock == 9 ? 0 : 1) << unlock;
    }
}

}  // namespace
