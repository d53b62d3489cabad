// The interstitial path of the ad manager: the waiting overlay, its 3 s and 9 s windows, the request flags
// and the app-open block, on a scripted network.
#include <gtest/gtest.h>

#include <functional>

#include "ads_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

using namespace ads_test;

namespace {

// Frames until the interstitial went on screen, or -1 within `limit` seconds.
double seconds_until_shown(AdsWorld& a, double limit) {
    // Shows made before the call are left out, so the helper also works after earlier ads. The
    // result is in seconds, not in frames.
    const int before = a.net->shows();
    for (double t = 0; t < limit; t += kFrame) {
        a.frame();
        // `t` is the time before the frame that just ran, so that frame is added: a show in the
        // very first frame gives kFrame, not 0.
        if (a.net->shows() > before) return t + kFrame;
    }
    // A negative result cannot pass for a time, so callers comparing with 3.0 or 1.0 fail when
    // nothing was shown.
    return -1;
}

}  // namespace

TEST(Interstitial, OverlayComesUpWithItsMessageAboveEverything) {
    AdsWorld a;
    // The ad is ready before the request, so the overlay is up as soon as ShowInterstitial
    // returns, without a frame being stepped.
    a.fill(kInter);
    a.manager->ShowInterstitial("Level1_Complete");
    ASSERT_TRUE(a.overlay_visible());
    engine::GameObject* root = a.world.find("InterstitialOverlay");
    ASSERT_NE(root, nullptr);
    // The root sits in the world's kept scene, not in the scene being played.
    EXPECT_EQ(root->scene(), &a.world.kept_scene());
    EXPECT_EQ(root->get_component<engine::Canvas>()->sorting_order(), 10000);
    auto* label = a.world.find("InterstitialOverlay/Background/Label")->get_component<engine::Text>();
    EXPECT_EQ(label->text(), "Showing interistal...");
    EXPECT_EQ(label->font_size(), 50);
}

// With the default delay an ad is shown at 3 s at the earliest and 9 s at the latest after the overlay
// came up; a late load is shown the moment it arrives.
TEST(Interstitial, DelayWindows) {
    struct Row {
        const char* name;
        double stale_then_load_at;  // <0: the ad stays ready; otherwise it goes stale and loads at this time
        double shown_at;            // <0: never
    };
    // An ad arriving at 1.5 s still waits for the 3 s mark. One arriving at 8 s is past that mark
    // but inside the 9 s limit, so it shows one frame later. A load time of 100 s lies beyond the
    // 10 s loop, so that ad does not arrive at all.
    const Row rows[] = {
        {"ready ad waits out the delay", -1, 3.0},
        {"ad arriving inside the delay", 1.5, 3.0},
        {"ad arriving after 8 s", 8.0, 8.0 + kFrame},
        {"ad never arriving", 100, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AdsWorld a;
        a.fill(kInter);
        a.manager->ShowInterstitial("Level2_Complete");
        // The ad is ready when the request is made and goes stale right after, so the delay
        // routine is already running when it finds nothing to show.
        if (r.stale_then_load_at >= 0) {
            a.net->expire(kInter);
            a.ads().load_interstitial(kInter);  // what a retry would ask for
        }
        const int shows = a.net->shows();
        double t = 0, shown = -1;
        // The loop runs one second past the 9 s limit, so the routine has given up by the time the
        // flags are read.
        for (; t < 10.0 && shown < 0; t += kFrame) {
            // Summed frame times rarely hit 1.5 or 8.0 exactly, so the fill happens in the frame
            // within half a frame of the target. It comes before a.frame(), which lets that same
            // frame use the ad.
            if (r.stale_then_load_at >= 0 && std::abs(t - r.stale_then_load_at) < kFrame / 2) a.net->fill(kInter);
            a.frame();
            if (a.net->shows() > shows) shown = t + kFrame;
        }
        if (r.shown_at < 0) {
            EXPECT_LT(shown, 0);
            EXPECT_FALSE(a.overlay_visible());
            // The routine gave up, asked for a load, and left app-open ads blocked.
            EXPECT_FALSE(a.manager->interstitialActive);
            EXPECT_TRUE(a.manager->blockAppOpen);
        } else {
            // One and a half frames of tolerance absorb the rounding of summed frame times and a
            // show that lands one frame to either side.
            EXPECT_NEAR(shown, r.shown_at, 1.5 * kFrame);
            EXPECT_FALSE(a.overlay_visible());
        }
    }
}

TEST(Interstitial, NotReadyAtNineSecondsThenALaterRequestWorks) {
    AdsWorld a;
    a.fill(kInter);
    a.manager->ShowInterstitial("Level1_Complete");
    // Expiring the ad after the request keeps the overlay wait going with nothing to show at its
    // end.
    a.net->expire(kInter);
    // The 9.1 s run ends just beyond the 9 s limit.
    a.run(9.1);
    EXPECT_FALSE(a.overlay_visible());
    EXPECT_EQ(a.net->shows(), 0);
    EXPECT_TRUE(a.net->loading(kInter));  // the load the routine asked for at the end

    // This completes the load requested at the end of the failed wait. The new request then has to
    // wait its own full 3 s, with nothing left over from the first.
    a.fill(kInter);
    a.manager->ShowInterstitial("Level1_Complete");
    EXPECT_NEAR(seconds_until_shown(a, 4), 3.0, 1.5 * kFrame);
}

TEST(Interstitial, SecondRequestRestartsTheWait) {
    AdsWorld a;
    a.fill(kInter);
    a.manager->ShowInterstitial("Level1_Complete");
    a.run(2.0);
    a.manager->ShowInterstitial("Level2_Complete");
    EXPECT_TRUE(a.overlay_visible());
    a.run(2.0);  // 4 s after the first request: the first routine would have shown it by now
    EXPECT_EQ(a.net->shows(), 0);
    EXPECT_TRUE(a.overlay_visible());
    // Two of the second request's three seconds have passed, so 3 - 2 = 1 s remains. A wait
    // counted from the first request would have ended a second ago.
    EXPECT_NEAR(seconds_until_shown(a, 2), 1.0, 1.5 * kFrame);
    // The impression gets one more frame to reach the log before it is read.
    a.frame();
    // The impression carries the latest placement.
    auto ev = a.analytics("AdEvent");
    // One event for two requests shows that the replaced request reported nothing.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].dump(),
              R"({"call":"AdEvent","type":"Interstitial","location":"Level2_Complete","ad_id":"0","provider":"Applovin"})");
}

TEST(Interstitial, RequestFlags) {
    struct Flags {
        // The order is that of pendingInterstitialShow, interstitialActive and blockAppOpen, which
        // the rows below fill in as bare braces.
        bool pending, active, block;
    };
    struct Row {
        const char* moment;
        std::function<void(AdsWorld&)> act;
        Flags expected;
    };
    auto request_ready = [](AdsWorld& a) {
        a.fill(kInter);
        a.manager->ShowInterstitial("p");
    };
    auto request_unloaded = [](AdsWorld& a) { a.manager->ShowInterstitial("p"); };
    // The app-open block can outlast the active flag: a wait that ends without an ad clears
    // `active` but leaves `block` set. Hiding the ad, a failed display and a failed load clear all
    // three.
    const Row rows[] = {
        {"request, ad ready", request_ready, {false, true, true}},
        {"request, no ad", request_unloaded, {true, true, true}},
        {"ad loaded while pending",
         [&](AdsWorld& a) {
             // The request comes first and the ad second, so the load itself must turn the pending
             // request into a prepared one: `pending` drops while the other two stay set.
             request_unloaded(a);
             a.fill(kInter);
         },
         {false, true, true}},
        {"delay routine ends without an ad",
         [&](AdsWorld& a) {
             request_ready(a);
             a.net->expire(kInter);
             a.run(9.1);
         },
         {false, false, true}},
        {"displayed",
         [&](AdsWorld& a) {
             request_ready(a);
             a.run(3.1);
         },
         {false, true, true}},
        {"hidden",
         [&](AdsWorld& a) {
             request_ready(a);
             a.run(3.1);
             a.net->close();
             // The flags are read a frame after the close, which gives the manager time to hear of
             // it.
             a.frame();
         },
         {false, false, false}},
        {"display failed",
         [&](AdsWorld& a) {
             request_ready(a);
             // Displays are made to fail after the request but before the 3 s mark, so the failure
             // strikes when the ad is due on screen.
             a.net->fail_displays(true);
             a.run(3.1);
         },
         {false, false, false}},
        {"load failed",
         [&](AdsWorld& a) {
             request_unloaded(a);
             // Failing the load of a pending request must also lift the app-open block, or a
             // missing interstitial would keep app-open ads away.
             a.net->fail(kInter);
             a.frame();
         },
         {false, false, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.moment);
        AdsWorld a;
        r.act(a);
        EXPECT_EQ(a.manager->pendingInterstitialShow, r.expected.pending);
        EXPECT_EQ(a.manager->interstitialActive, r.expected.active);
        EXPECT_EQ(a.manager->blockAppOpen, r.expected.block);
    }
}

TEST(Interstitial, LoadFailureRetriesAfterThreeSecondsOfGameTime) {
    AdsWorld a;
    a.manager->ShowInterstitial("p");
    // The count is taken after the request, so the load about to fail is already included and the
    // retry is exactly one more.
    const int before = a.net->load_requests(kInter);
    a.net->fail(kInter);
    a.frame();
    // The two runs bracket the delay: nothing new at 2.9 s after the failure was handled, one
    // retry by 3.1 s.
    a.run(2.9);
    EXPECT_EQ(a.net->load_requests(kInter), before);
    a.run(0.2);
    EXPECT_EQ(a.net->load_requests(kInter), before + 1);
}

TEST(Interstitial, OverlayWaitRunsOnRealTimeWhileTheGameIsPaused) {
    AdsWorld a;
    a.fill(kInter);
    // With the time scale at 0, a wait on game time would not advance and the helper would return
    // -1.
    a.world.set_time_scale(0);
    a.manager->ShowInterstitial("p");
    EXPECT_NEAR(seconds_until_shown(a, 4), 3.0, 1.5 * kFrame);
}

TEST(AppOpen, FirstRequestOnlyLoadsThenShowsAndReloadsWhenDismissed) {
    AdsWorld a;
    a.manager->ShowAdIfReady();
    EXPECT_EQ(a.ops("LoadAppOpenAd"), 1);
    EXPECT_EQ(a.ops("ShowAppOpenAd"), 0);
    a.fill(kOpen);
    // The pause handler asks too.
    a.world.notify_pause(true);
    // The script made no second ShowAdIfReady call, so this show can only come from the pause
    // notification.
    EXPECT_EQ(a.ops("ShowAppOpenAd"), 1);
    a.net->close();
    a.frame();
    // The first load came from the opening request, and the second must come from the dismissal.
    EXPECT_EQ(a.ops("LoadAppOpenAd"), 2);
}

TEST(AppOpen, BlockedWhileAnInterstitialIsPendingPreparedOrOnScreen) {
    struct Row {
        const char* state;
        std::function<void(AdsWorld&)> act;
    };
    const Row rows[] = {
        {"pending", [](AdsWorld& m) { m.manager->ShowInterstitial("p"); }},
        {"being prepared",
         [](AdsWorld& m) {
             m.fill(kInter);
             m.manager->ShowInterstitial("p");
         }},
        {"on screen",
         [](AdsWorld& m) {
             m.fill(kInter);
             m.manager->ShowInterstitial("p");
             m.run(3.1);
         }},
        {"not shown at the end of the wait",
         [](AdsWorld& m) {
             m.fill(kInter);
             m.manager->ShowInterstitial("p");
             m.net->expire(kInter);
             m.run(9.1);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        AdsWorld m;
        // The app-open ad is loaded and filled before the state is set up, so a missing show is
        // due to the block and not to a missing ad.
        m.manager->ShowAdIfReady();
        m.fill(kOpen);
        r.act(m);
        // Counting after the set-up leaves out the load made above; an equal count afterwards
        // means the blocked request did not ask for another ad.
        const int loads = m.ops("LoadAppOpenAd");
        m.manager->ShowAdIfReady();
        EXPECT_EQ(m.ops("ShowAppOpenAd"), 0);
        EXPECT_EQ(m.ops("LoadAppOpenAd"), loads);
    }
}
