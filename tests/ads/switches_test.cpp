// The remote ad switches: what counts as on, what a missing switches component means, and the fetch of
// the values from the analytics service's remote configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads_world.h"
#include "engine/device/device.h"

using namespace ads_test;
namespace fs = std::filesystem;

namespace {

// Owns a directory for as long as the object lives. The name and process id keep tests and
// parallel runs apart, and a leftover with the same path is wiped before use.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) {
        path = fs::temp_directory_path() / ("mendery-ads-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // complete before anything reads it.
    void write(const std::string& file, const std::string& text) const { std::ofstream(path / file) << text; }
};

constexpr const char* kAnalyticsSettings =
    R"({"platform":"android","platforms":{"android":{"enabled":true,"game_id":"g","sdk_key":"k"}}})";

}  // namespace

TEST(Switches, OnlyTheExactTextTrueIsOn) {
    struct Row {
        const char* value;
        bool on;
    };
    // Case matters and no other spelling is accepted: "True" and "1" are off just like "false".
    const Row rows[] = {{"true", true}, {"True", false}, {"1", false}, {"false", false}, {"", false}, {"TRUE", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        AdsWorld a;
        // The values are set after the world has been built, so the manager has to read them at
        // each call and not once at start-up.
        a.switches->BannerHandler = r.value;
        a.switches->CustomBannerHandler = r.value;
        a.switches->InterstitialHandler = r.value;
        a.manager->ShowBanner();
        a.manager->ShowMREC();
        EXPECT_EQ(a.ads().view_visible(kBanner), r.on);
        EXPECT_EQ(a.ads().view_visible(kMRec), r.on);

        a.manager->ShowInterstitial("Level4_Complete");
        EXPECT_EQ(a.manager->interstitialAdLocation, "Level4_Complete");  // kept even when switched off
        // No ad was filled, so the flag here reflects a request that was accepted and is waiting
        // for its load.
        EXPECT_EQ(a.manager->interstitialActive, r.on);
    }
}

TEST(Switches, WithoutTheComponentBannersStayHiddenButInterstitialsShow) {
    // A missing component has a different meaning per format: banners count as switched off,
    // interstitials as allowed.
    AdsWorld a({.switches = false});
    a.manager->ShowBanner();
    a.manager->ShowMREC();
    EXPECT_FALSE(a.ads().view_visible(kBanner));
    EXPECT_FALSE(a.ads().view_visible(kMRec));
    a.fill(kInter);
    a.manager->ShowInterstitial("Level1_Complete");
    EXPECT_TRUE(a.manager->interstitialActive);
    a.run(3.1);
    EXPECT_EQ(a.net->shows(), 1);
}

TEST(Switches, RemoteValuesArriveAfterTheFirstFetch) {
    // Declared before the world, the folder is removed after the world is gone.
    TempDir dir("remote");
    dir.write("analytics.json", kAnalyticsSettings);
    // The values mix strings and a JSON boolean. "True" and "1" arrive but fail the exact
    // comparison, while the boolean true must end up as on.
    dir.write("remote_config.json",
              R"({"bannerDisplay":"True","customBannerDisplay":"1","interstitialDisplay":"false","openAppDisplay":true})");
    engine::World w;
    sdk::Analytics::install(w, {dir.path, {}});
    auto& c = w.create_object("ByteBrewConnection").add_component<game::ByteBrewConnection>();
    step_for(w, 1.0);
    EXPECT_TRUE(sdk::Analytics::of(w).is_initialized());  // the switches start the SDK themselves
    EXPECT_FALSE(c.connectionBuild);
    // Before the fetch the banner is on by default, so its change to off below must come from the
    // remote file.
    EXPECT_TRUE(c.ReturnBannerState());
    step_for(w, 1.6);  // the 2 s wait and the SDK's latency
    EXPECT_TRUE(c.connectionBuild);
    EXPECT_FALSE(c.ReturnBannerState());
    EXPECT_FALSE(c.ReturnCustomBannerState());
    EXPECT_FALSE(c.ReturnInterstitialState());
    EXPECT_TRUE(c.ReturnAppOpenState());
    EXPECT_TRUE(c.ReturnBannerB2State());  // absent: the default "true"
    // Fetching ended with the values.
    step_for(w, 20);
    // Another 20 s is longer than the 17 s retry interval, so a routine still running would have
    // logged a second refresh.
    EXPECT_EQ(entries(sdk::Analytics::of(w).log(), "call", "RefreshRemoteConfig").size(), 1u);
}

TEST(Switches, OfflineTheFetchIsRetriedEverySeventeenSeconds) {
    TempDir dir("offline");
    dir.write("analytics.json", kAnalyticsSettings);
    dir.write("remote_config.json", R"({"bannerDisplay":"false"})");
    engine::World w;
    auto device = std::make_unique<engine::RecordingDevice>();
    // The world takes ownership of the device, and this pointer is kept to switch the network back
    // on later.
    auto* dev = device.get();
    w.set_device(std::move(device));
    dev->set_network_reachable(false);
    sdk::Analytics::install(w, {dir.path, {}});
    auto& c = w.create_object("ByteBrewConnection").add_component<game::ByteBrewConnection>();
    // This covers the first attempt at 2 s, which fails offline and puts the next one at 2 + 17 =
    // 19 s.
    step_for(w, 10);
    EXPECT_FALSE(sdk::Analytics::of(w).is_initialized());
    dev->set_network_reachable(true);
    step_for(w, 5);  // started now, but the next fetch comes at 19 s
    EXPECT_TRUE(sdk::Analytics::of(w).is_initialized());
    EXPECT_FALSE(c.connectionBuild);
    // The clock goes from 15 s to 20 s, past the attempt at 19 s and the SDK's latency.
    step_for(w, 5);
    EXPECT_TRUE(c.connectionBuild);
    EXPECT_FALSE(c.ReturnBannerState());
}

TEST(Switches, BrokenRemoteFileIsReportedAndValuesStayOn) {
    TempDir dir("broken");
    dir.write("analytics.json", kAnalyticsSettings);
    dir.write("remote_config.json", "{\"bannerDisplay\": ");
    // The capture starts before the world and the SDK exist, so messages from installation and
    // start-up are caught too.
    engine::LogCapture logs;
    engine::World w;
    sdk::Analytics::install(w, {dir.path, {}});
    auto& c = w.create_object("ByteBrewConnection").add_component<game::ByteBrewConnection>();
    step_for(w, 3);
    // An unreadable file does not count as a connection, so the default values stay in force.
    EXPECT_FALSE(c.connectionBuild);
    EXPECT_TRUE(c.ReturnBannerState());
    EXPECT_TRUE(logs.contains((dir.path / "remote_config.json").string() + ": not valid JSON"));
}
