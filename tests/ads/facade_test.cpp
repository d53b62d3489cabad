// The ad facade finds or makes itself, maps its banner names onto the manager's two views, and reports
// app-open requests; the persistent singletons survive reloads and drop their duplicates.
#include <gtest/gtest.h>

#include "ads_world.h"

using namespace ads_test;

TEST(Facade, MadeOnFirstUseAndKeptAcrossLoads) {
    engine::World w;
    // Neither scene builds a facade of its own, so the one found later can only come from
    // instance(w).
    w.set_build_list({code_scene("A", [](engine::World& x) { x.create_object("Content"); }),
                      code_scene("B", [](engine::World& x) { x.create_object("Other"); })});
    w.load_scene_now(0);
    EXPECT_FALSE(game::MobAdsNetwork::HasInstance());
    // HasInstance has to be asked before this call, because fetching the facade is also what
    // creates it.
    game::MobAdsNetwork& f = game::MobAdsNetwork::instance(w);
    EXPECT_TRUE(game::MobAdsNetwork::HasInstance());
    EXPECT_EQ(f.object().name(), "MobAdsNetwork");
    w.step(kFrame);
    w.load_scene(1);
    w.step(kFrame);
    EXPECT_EQ(w.active_scene_name(), "B");
    EXPECT_EQ(&game::MobAdsNetwork::instance(w), &f);
    // The address check above proves that the same component is returned, and the count catches a
    // second one living beside it.
    EXPECT_EQ(w.find_components<game::MobAdsNetwork>().size(), 1u);
}

TEST(Facade, WithoutAManagerEveryCallDoesNothing) {
    AdsWorld a({.manager = false});
    auto& f = game::MobAdsNetwork::instance(a.world);
    // The length is taken once the world and the facade exist, so entries written during set-up do
    // not count.
    const std::size_t before = a.ads_log().size();
    int outcomes = 0;
    f.HideBanner();
    f.ShowBanner();
    f.ShowInterstitial("Level1_Complete");
    // Both callbacks raise the same counter, so a zero shows that neither ran. With a manager but
    // no ad ready, the fail callback would run at once.
    f.ShowRewardedAd([&] { ++outcomes; }, [&] { ++outcomes; }, "LevelUnlock");
    EXPECT_EQ(a.ads_log().size(), before);
    EXPECT_EQ(outcomes, 0);
    // The facade makes itself on demand, but these calls must not make a manager as a side effect.
    EXPECT_EQ(a.world.find_component<game::MaxSdkManager>(), nullptr);
    // The app-open report still goes out.
    f.ShowAppOpenAd();
    EXPECT_EQ(a.analytics("CustomEvent").back().value("name", ""), "Applovin_OpenApp_Displayed");
}

TEST(Facade, BannerNamesMapOntoTheTwoViews) {
    // Member function pointers let one loop drive every pair, and `unit` points at the id of the
    // view the pair should act on.
    struct Row {
        const char* name;
        void (game::MobAdsNetwork::*show)();
        void (game::MobAdsNetwork::*hide)();
        const std::string* unit;
    };
    using F = game::MobAdsNetwork;
    // Left and plain share the banner view, right and custom share the MREC view. The last row
    // shows through one name and hides through another, which works only if both reach the same
    // view.
    const Row rows[] = {
        {"left", &F::ShowBannerLeft, &F::HideBannerLeft, &kBanner},
        {"plain", &F::ShowBanner, &F::HideBanner, &kBanner},
        {"right", &F::ShowBannerRight, &F::HideBannerRight, &kMRec},
        {"custom", &F::ShowCustomBanner, &F::HideCustomBanner, &kMRec},
        {"custom hidden as right", &F::ShowCustomBanner, &F::HideBannerRight, &kMRec},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own world, so a view left visible by an earlier row cannot satisfy the
        // check.
        AdsWorld a;
        auto& f = game::MobAdsNetwork::instance(a.world);
        (f.*r.show)();
        EXPECT_TRUE(a.ads().view_visible(*r.unit));
        (f.*r.hide)();
        EXPECT_FALSE(a.ads().view_visible(*r.unit));
    }
}

TEST(Facade, AppOpenWhileAnInterstitialIsPendingIsReportedButNotShown) {
    AdsWorld a;
    auto& f = game::MobAdsNetwork::instance(a.world);
    a.frame();  // the wrapper's first frame
    f.ShowInterstitial("Level1_Complete");
    // No interstitial was filled, so the request stays pending. The test stops here if it does
    // not, since the counts below would then describe another state.
    ASSERT_TRUE(a.manager->pendingInterstitialShow);
    f.ShowAppOpenAd();
    EXPECT_EQ(a.ops("ShowAppOpenAd"), 0);
    // An unblocked first request would load an ad, so a zero here shows that the block stops
    // loading as well as showing.
    EXPECT_EQ(a.ops("LoadAppOpenAd"), 0);
    auto ev = a.analytics("CustomEvent");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().dump(), R"({"call":"CustomEvent","name":"Applovin_OpenApp_Displayed"})");
}

TEST(Singletons, DuplicatesBroughtByAReloadDestroyThemselves) {
    engine::World w;
    // The scripted network goes in before any scene is loaded, so the first manager already starts
    // on it.
    sdk::Ads::of(w).use_network(std::make_unique<sdk::ScriptedAdNetwork>());
    auto scene = [](std::string name) {
        // The name is captured by value because the builder runs on later loads, long after the
        // outer lambda has returned.
        return code_scene(name, [name](engine::World& x) {
                                    x.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
                                    x.create_object("ByteBrewConnection").add_component<game::ByteBrewConnection>();
                                    auto& m = x.create_object("MaxSdkManager").add_component<game::MaxSdkManager>();
                                    m.maxBannerID = kBanner;
                                    x.create_object("MobAdsNetwork").add_component<game::MobAdsNetwork>();
                                    x.create_object(name + "-content");
                                });
    };
    w.set_build_list({scene("Menu"), scene("Game")});
    w.load_scene_now(0);
    step_for(w, 0.5);
    // The raw pointers are kept for identity checks, so a survivor replaced by a newcomer would be
    // noticed after any reload.
    auto* analytics = game::ByteBrewAnalytics::instance.get();
    auto* switches = game::ByteBrewConnection::instance.get();
    auto* manager = game::MaxSdkManager::instance(w);
    auto* facade = &game::MobAdsNetwork::instance(w);

    // Starting from scene 0, the order 1, 0, 1 covers moving to the other scene and coming back to
    // one already visited. Each load runs the full builder and so brings a duplicate of all four
    // singletons.
    for (int load : {1, 0, 1}) {
        SCOPED_TRACE(load);
        w.load_scene(load);
        step_for(w, 0.5);
        EXPECT_EQ(game::ByteBrewAnalytics::instance.get(), analytics);
        EXPECT_EQ(game::ByteBrewConnection::instance.get(), switches);
        EXPECT_EQ(game::MaxSdkManager::instance(w), manager);
        EXPECT_EQ(&game::MobAdsNetwork::instance(w), facade);
        EXPECT_EQ(w.find_components<game::ByteBrewAnalytics>().size(), 1u);
        EXPECT_EQ(w.find_components<game::ByteBrewConnection>().size(), 1u);
        EXPECT_EQ(w.find_components<game::MaxSdkManager>().size(), 1u);
        EXPECT_EQ(w.find_components<game::MobAdsNetwork>().size(), 1u);
    }
    // The duplicates never started the SDK nor made ad views again.
    const auto& log = sdk::Ads::of(w).log();
    // Four managers were built in all, one by the first load and three by the reloads, yet the log
    // must hold a single start and a single banner creation.
    EXPECT_EQ(entries(log, "op", "Initialize").size(), 1u);
    EXPECT_EQ(entries(log, "op", "CreateBanner").size(), 1u);
}
