// The skip offer: its countdown on real time, the popup's answers, the rewarded ad and what each outcome does.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "flow_world.h"

using namespace flow_test;

namespace {

struct SkipWorld : FlowWorld {
    explicit SkipWorld(std::vector<std::pair<std::string, int>> prefs = {{"firsttime", 1}}) : FlowWorld(prefs) {}
    bool popup() { return active("Popup"); }
    bool no_shown() { return active("Popup/No") && button("Popup/No").interactable(); }
    std::vector<nlohmann::ordered_json> shows(const std::string& op) { return ads_test::entries(ads_log(), "op", op); }
};

TEST(Skip, CountdownRunsOnRealTimeAndNoWaitsOnGameTime) {
    SkipWorld f;
    f.start_level(0);
    ASSERT_TRUE(f.flow().skip_flow_active());
    EXPECT_TRUE(f.active("Skip"));
    f.world.set_time_scale(0);  // the settings panel stops the game clock
    f.run(59.8);
    EXPECT_FALSE(f.popup());
    f.run(0.3);
    ASSERT_TRUE(f.popup());
    EXPECT_TRUE(f.active("Popup/Yes"));
    f.run(5);
    EXPECT_FALSE(f.no_shown()) << "No is revealed on game time";
    f.world.set_time_scale(1);
    f.run(2.9);
    EXPECT_FALSE(f.no_shown());
    f.run(0.2);
    EXPECT_TRUE(f.no_shown());
}

TEST(Skip, NoRestartsTheFullInterval) {
    SkipWorld f;
    f.start_level(0);
    f.button("Skip").click();
    ASSERT_TRUE(f.popup());
    f.run(3.1);
    f.button("Popup/No").click();
    EXPECT_FALSE(f.popup());
    EXPECT_NEAR(f.flow().skip_offer_timer(), 60, 1e-3);
    f.run(59.5);
    EXPECT_FALSE(f.popup());
    f.run(0.6);
    EXPECT_TRUE(f.popup());
}

TEST(Skip, GrantedRewardUnlocksNextLevelAndShowsCompletePanel) {
    SkipWorld f;
    f.fill(ads_test::kReward);
    f.fill(ads_test::kInter);
    f.start_level(0);
    f.button("Skip").click();
    f.button("Popup/Yes").click();
    f.frame();
    ASSERT_EQ(f.shows("ShowRewardedAd").size(), 1u);
    EXPECT_EQ(f.manager->rewardedAdLocation, "Phone_SkipReward");
    EXPECT_TRUE(f.flow().skip_reward_in_progress());

    f.net->grant();
    f.frame();
    EXPECT_EQ(f.pref("LevelS1"), 1);
    EXPECT_TRUE(f.active("Complete"));
    EXPECT_FALSE(f.flow().skip_flow_active());
    EXPECT_FALSE(f.active("Skip"));
    EXPECT_EQ(f.level(0).completions, 0) << "the panel comes from the reward, not the level's own completion";

    f.frame();  // the panel's first frame: completion bookkeeping
    auto done = f.analytics("ProgressionEvent");
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back().value("stage", ""), "Level1");
    // The reward's impression carries the level's placement.
    auto reward = f.analytics("AdEvent");
    ASSERT_EQ(reward.size(), 1u);
    EXPECT_EQ(reward[0].value("location", ""), "Phone_SkipReward");
    f.run(3.8);
    EXPECT_EQ(f.manager->interstitialAdLocation, "");
    f.run(0.4);  // asked for 4 s after the panel opened; the manager then shows it after its waiting overlay
    EXPECT_EQ(f.manager->interstitialAdLocation, "Level1_Complete");
    EXPECT_TRUE(f.overlay_visible());
    f.run(3.5);
    EXPECT_EQ(f.shows("ShowInterstitial").size(), 1u);
}

TEST(Skip, NoAdAvailableResetsCountdownAndKeepsButton) {
    SkipWorld f;
    f.start_level(0);
    f.run(30);
    f.button("Skip").click();
    f.button("Popup/Yes").click();
    EXPECT_FALSE(f.flow().skip_reward_in_progress());
    EXPECT_TRUE(f.flow().skip_flow_active());
    EXPECT_TRUE(f.active("Skip"));
    EXPECT_NEAR(f.flow().skip_offer_timer(), 60, 1e-3);
}

// An ad closed before its reward is a failed attempt: the countdown starts again and the visible Skip
// button opens the offer, instead of doing nothing for the rest of the level.
TEST(Skip, AdClosedWithoutRewardBringsTheOfferBack) {
    SkipWorld f;
    f.fill(ads_test::kReward);
    f.start_level(0);
    f.button("Skip").click();
    f.button("Popup/Yes").click();
    f.frame();
    f.net->close();
    f.frame();
    EXPECT_FALSE(f.flow().skip_reward_in_progress());
    EXPECT_TRUE(f.active("Skip"));
    EXPECT_NEAR(f.flow().skip_offer_timer(), 60, 0.1);
    f.button("Skip").click();
    EXPECT_TRUE(f.popup());
    EXPECT_EQ(f.pref("LevelS1"), 0);
    f.button("Popup/No").click();
    f.run(61);
    EXPECT_TRUE(f.popup()) << "the countdown opens it again";
}

TEST(Skip, NoOfferWhenTheNextLevelIsOpen) {
    engine::LogCapture log;
    SkipWorld f({{"firsttime", 1}, {"LevelS1", 1}});
    f.start_level(0);
    EXPECT_FALSE(f.flow().skip_flow_active());
    EXPECT_FALSE(f.active("Skip"));
    EXPECT_TRUE(log.contains("[SkipFlow] RegisterSkipContext: Phone, skip disabled (next level already unlocked)"));
    f.start_level(kLevels - 1);  // the last level never has a locked successor
    EXPECT_FALSE(f.flow().skip_flow_active());
}

TEST(Skip, OnlyTheRegisteredCopyClearsTheOffer) {
    SkipWorld f;
    auto& panel = f.find("Levels/Level0");
    f.world.begin_construction();
    auto& second = panel.add_component<FakeLevel>();
    f.world.end_construction();
    f.start_level(0);  // both copies register in turn; the second one's callback stays
    ASSERT_TRUE(f.flow().skip_flow_active());
    f.level(0).set_enabled(false);  // the first copy: not the registered one
    EXPECT_TRUE(f.flow().skip_flow_active());
    second.set_enabled(false);
    EXPECT_FALSE(f.flow().skip_flow_active());
}

TEST(Skip, ZeroIntervalNeverOpensByItself) {
    SkipWorld f;
    f.flow().skipOfferInterval = 0;
    f.start_level(0);
    f.run(120);
    EXPECT_FALSE(f.popup());
    f.button("Skip").click();
    EXPECT_TRUE(f.popup());
}

TEST(Skip, LeavingBeforeTheDelayCancelsTheInterstitial) {
    SkipWorld f;
    f.fill(ads_test::kInter);
    f.start_level(0);
    f.find("Complete").set_active(true);
    f.run(2);
    f.flow().selectionbuttonactive();
    f.run(5);
    EXPECT_TRUE(f.shows("ShowInterstitial").empty());
}

}  // namespace
