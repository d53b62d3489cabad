// The test network a player sees: full-screen test ads on the engine's UI, closed through real input,
// the rewarded ad's five seconds, the interstitial's two, and the placeholder bars of the banner views.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "ads_world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "sdk/ads/test_network.h"

using namespace ads_test;
namespace fs = std::filesystem;

namespace {

// A world on the network it comes up with by itself, where AdsWorld puts in a scripted one. Ads
// here fill, run and close by game time and real taps, so the tests step the clock instead of
// telling the network what to do.
class TestNetworkWorld {
public:
    TestNetworkWorld() {
        // Components do not wake until construction ends, so the manager already has its unit ids
        // when it starts and asks for its first ads.
        world.begin_construction();
        manager = &world.create_object("MaxSdkManager").add_component<game::MaxSdkManager>();
        manager->maxInterstitialID = kInter;
        manager->maxRewardedID = kReward;
        manager->maxBannerID = kBanner;
        manager->maxRectbannerID = kMRec;
        manager->appOpenID = kOpen;
        world.end_construction();
        // Null if the world came up with another kind of network. The rewarded test asserts
        // against that before it uses the pointer.
        net = dynamic_cast<sdk::TestAdNetwork*>(&sdk::Ads::of(world).network());
        step_for(world, 1.5);  // start-up and the network's one-second fill
    }

    // A tap through the real input path at the centre of a UI element.
    void tap(engine::GameObject& o) {
        const engine::Rect r = o.get_component<engine::RectTransform>()->screen_rect();
        // Press and release are fed on separate frames, so the UI sees the button go down and then
        // up, as it would with a finger.
        world.input().feed_pointer_move({r.x + r.w / 2, r.y + r.h / 2});
        world.input().feed_pointer_button(true);
        world.step(kFrame);
        world.input().feed_pointer_button(false);
        world.step(kFrame);
    }
    // False when there is no button at all as well as when it exists but is hidden, as it is at
    // the start of an interstitial.
    bool close_visible() {
        auto* b = net->close_button();
        return b && b->object().active_in_hierarchy();
    }

    engine::World world;
    game::MaxSdkManager* manager = nullptr;
    sdk::TestAdNetwork* net = nullptr;
};

}  // namespace

TEST(TestNetwork, RewardedAdGrantsAfterFiveSecondsAndNotWhenClosedEarlier) {
    struct Row {
        double close_at;
        int successes;
        int failures;  // closed before the reward: a failed attempt, so the offer can come back
    };
    // At 60 frames a second the reward is due after 300 frames. Closing at 3.0 s is frame 180, too
    // early, so the attempt fails; 5.2 s is frame 312, past the reward, so it succeeds. In both
    // rows exactly one callback runs, once.
    for (const Row r : {Row{3.0, 0, 1}, Row{5.2, 1, 0}}) {
        SCOPED_TRACE(r.close_at);
        TestNetworkWorld t;
        ASSERT_NE(t.net, nullptr);
        ASSERT_TRUE(sdk::Ads::of(t.world).is_rewarded_ready(kReward));
        int success = 0, fail = 0;
        t.manager->ShowRewardedAd([&] { ++success; }, [&] { ++fail; }, "LevelUnlock");
        ASSERT_EQ(t.net->showing(), kReward);
        ASSERT_TRUE(t.close_visible());  // a rewarded ad can always be left
        step_for(t.world, r.close_at);
        t.tap(t.net->close_button()->object());
        // SDK callbacks run on a later update than the call that caused them. Six frames give them
        // time to arrive before the counts are read.
        step_for(t.world, 0.1);
        EXPECT_EQ(t.net->showing(), "");
        EXPECT_EQ(t.world.find("[sdk] Test ad"), nullptr);
        EXPECT_EQ(success, r.successes);
        EXPECT_EQ(fail, r.failures);
    }
}

TEST(TestNetwork, InterstitialCanBeClosedAfterTwoSeconds) {
    TestNetworkWorld t;
    t.manager->ShowInterstitial("Level1_Complete");
    // The two extra frames allow for the hand-over from the overlay to the ad, so the ad may
    // already have been up for a frame or two when the checks begin.
    step_for(t.world, 3.0 + 2 * kFrame);  // the waiting overlay, then the ad
    ASSERT_EQ(t.net->showing(), kInter);
    EXPECT_FALSE(t.close_visible());
    // 1.9 s is 114 frames. Even with the two spare frames from above that makes 116, short of the
    // 120 at which the button appears. The next 0.2 s adds 12 and passes it.
    step_for(t.world, 1.9);
    EXPECT_FALSE(t.close_visible());
    step_for(t.world, 0.2);
    ASSERT_TRUE(t.close_visible());
    t.tap(t.net->close_button()->object());
    EXPECT_EQ(t.net->showing(), "");
    // The block is lifted when the ad closes; if it stayed set, it would outlast the interstitial
    // it was meant for.
    EXPECT_FALSE(t.manager->blockAppOpen);
    // The manager fetched the next one.
    step_for(t.world, 1.1);
    EXPECT_TRUE(sdk::Ads::of(t.world).is_interstitial_ready(kInter));
}

TEST(TestNetwork, BannerViewsSitAtTheirPositions) {
    TestNetworkWorld t;
    auto& ads = sdk::Ads::of(t.world);
    ads.show_banner(kBanner);  // the manager made it bottom-centre
    ads.show_mrec(kMRec);      // and the MREC bottom-right
    engine::GameObject* banner = t.world.find("[sdk] Ad views/Banner");
    engine::GameObject* mrec = t.world.find("[sdk] Ad views/MRec");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(mrec, nullptr);
    const engine::Rect b = banner->get_component<engine::RectTransform>()->screen_rect();
    const engine::Rect m = mrec->get_component<engine::RectTransform>()->screen_rect();
    const auto& screen = t.world.screen();
    // Screen rects count y upwards from the bottom edge, so 0 means the view rests on it. The
    // half-pixel margin allows for rounding.
    EXPECT_NEAR(b.y, 0, 0.5);
    EXPECT_NEAR(b.x + b.w / 2, screen.width / 2.0, 0.5);
    EXPECT_NEAR(m.x + m.w, screen.width, 0.5);
    EXPECT_NEAR(m.y, 0, 0.5);
    ads.hide_banner(kBanner);
    EXPECT_EQ(t.world.find("[sdk] Ad views/Banner"), nullptr);  // inactive
}

TEST(TestNetwork, OfflineLoadsFail) {
    engine::World w;
    auto device = std::make_unique<engine::RecordingDevice>();
    // The device goes in before the SDK is first asked for, so the network is already out of reach
    // when the load starts.
    device->set_network_reachable(false);
    w.set_device(std::move(device));
    auto& ads = sdk::Ads::of(w);
    std::string error;
    ads.interstitial.load_failed.connect([&](const std::string&, const sdk::AdError& e) { error = e.message; });
    ads.initialize();
    ads.load_interstitial("u");
    // Longer than the one-second fill, so a load that wrongly succeeded would be ready by now and
    // the last check would catch it.
    step_for(w, 1.5);
    EXPECT_EQ(error, "no network connection");
    EXPECT_FALSE(ads.is_interstitial_ready("u"));
}

TEST(AdSettings, UnitIdsComeFromTheSettingsFileTheDataFolderFirst) {
    const fs::path config = fs::path(MENDERY_ASSETS_DIR) / "config";
    const test_support::TempDir temp("mendery-ads-settings");
    const fs::path& data = temp.path();
    struct Row {
        const char* name;
        const char* data_file;  // nullptr: none in the data folder
        std::string interstitial;
        const char* log;  // a line the run must log, "" for none
    };
    const Row rows[] = {
        {"shipped settings", nullptr, "test-interstitial", ""},
        {"the player's own file wins", R"({"units":{"interstitial":"my-unit"}})", "my-unit", ""},
        {"a broken file is named and ignored", "{\"units\": [", "", "ads.json: not valid JSON"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one data folder, so the file of the row before must go first.
        fs::remove(data / "ads.json");
        if (r.data_file) std::ofstream(data / "ads.json") << r.data_file;
        engine::LogCapture logs;
        engine::World w;
        sdk::Ads::install(w, {data, config});
        auto& m = w.create_object("MaxSdkManager").add_component<game::MaxSdkManager>();
        // No frame has been stepped: the id must be in place as soon as the component is added. In
        // the last row the broken file still hides the shipped one, whose unit id is not used in
        // its place.
        EXPECT_EQ(m.maxInterstitialID, r.interstitial);
        // The row's text serves only as a switch here; the check itself looks for the full path,
        // to prove that the log names the right file.
        if (*r.log) {
            EXPECT_TRUE(logs.contains((data / "ads.json").string() + ": not valid JSON"));
        }
    }
}
