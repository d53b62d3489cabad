// Rewarded ads through the manager: the two callbacks, the one-second reward guard and the impression.
#include <gtest/gtest.h>

#include "ads_world.h"

using namespace ads_test;

namespace {

struct Outcome {
    int success = 0, fail = 0;
};

void request(AdsWorld& a, Outcome& o, const std::string& placement = "LevelUnlock") {
    a.manager->ShowRewardedAd([&o] { ++o.success; }, [&o] { ++o.fail; }, placement);
}

}  // namespace

TEST(Rewarded, NoAdReadyFailsBeforeReturning) {
    AdsWorld a;
    Outcome o;
    request(a, o);
    EXPECT_EQ(o.fail, 1);
    EXPECT_EQ(o.success, 0);
    EXPECT_EQ(a.ops("ShowRewardedAd"), 0);
}

TEST(Rewarded, RewardWithinOneSecondIsHandledOnce) {
    AdsWorld a;
    a.fill(kReward);
    Outcome o;
    request(a, o, "Phone_SkipReward");
    a.frame();
    ASSERT_EQ(a.net->showing(), kReward);

    a.net->grant();
    a.frame();
    a.net->grant();  // the network repeats itself inside the second
    a.frame();
    a.run(0.9);
    EXPECT_EQ(o.success, 1);
    auto ev = a.analytics("AdEvent");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].dump(),
              R"({"call":"AdEvent","type":"Reward","location":"Phone_SkipReward","ad_id":"Rewarded","provider":"Applovin"})");

    a.run(0.2);  // the guard clears after a second of game time
    a.net->grant();
    a.frame();
    EXPECT_EQ(o.success, 2);
    EXPECT_EQ(o.fail, 0);
}

// Closed before the reward, the ad counts as failed, so the caller can offer it again.
TEST(Rewarded, ClosingWithoutTheRewardRunsTheFailCallbackOnce) {
    AdsWorld a;
    a.fill(kReward);
    Outcome o;
    request(a, o);
    a.frame();
    const int loads = a.net->load_requests(kReward);
    a.net->close();
    a.frame();
    a.run(2);
    EXPECT_EQ(o.success, 0);
    EXPECT_EQ(o.fail, 1);
    EXPECT_EQ(a.net->load_requests(kReward), loads + 1);  // the next one is fetched
}

TEST(Rewarded, DisplayFailureRunsTheFailCallbackAndReloads) {
    AdsWorld a;
    a.fill(kReward);
    a.net->fail_displays(true);
    Outcome o;
    request(a, o);
    const int loads = a.net->load_requests(kReward);
    a.frame();
    EXPECT_EQ(o.fail, 1);
    EXPECT_EQ(a.net->load_requests(kReward), loads + 1);
}

TEST(Rewarded, LoadFailureAsksAgainAtOnce) {
    AdsWorld a;
    const int loads = a.net->load_requests(kReward);
    a.net->fail(kReward);
    a.frame();
    EXPECT_EQ(a.net->load_requests(kReward), loads + 1);
}

TEST(Rewarded, ALaterRequestReplacesTheCallbacks) {
    AdsWorld a;
    a.fill(kReward);
    Outcome first, second;
    request(a, first);          // shows
    request(a, second, "Skip");  // while on screen: no ad ready, so it fails at once and takes over
    EXPECT_EQ(second.fail, 1);
    a.frame();
    a.net->grant();
    a.frame();
    EXPECT_EQ(first.success, 0);
    EXPECT_EQ(second.success, 1);
}
