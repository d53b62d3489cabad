// Every device level's walkthrough, played through the real input path from a fresh data folder to the
// level-complete panel: the next level unlocked and stored, the completion in analytics, the interstitial
// asked 4 s after the panel, and not one error line on the way.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/ads/MaxSdkManager.h"
#include "engine/physics/collider2d.h"
#include "game/flow/changescene.h"
#include "game/levels/TapTrigger.h"
#include "game/tools/DragTool.h"
#include "common/levels.h"
#include "common/walkthrough.h"
#include "sdk/sdk.h"

namespace {

// One run per level of the game's level list: its walkthrough (walkthrough::file).
using LevelRun = game::LevelEntry;

bool completed_in_analytics(engine::World& w, const std::string& stage) {
    for (const auto& e : sdk::analytics_log(w))
        if (e.value("call", "") == "ProgressionEvent" && e.value("status", "") == "Completed" &&
            e.value("stage", "") == stage)
            return true;
    return false;
}

std::string interstitial_location(engine::World& w) {
    auto* ads = game::MaxSdkManager::instance(w);
    return ads ? ads->interstitialAdLocation : "";
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// What the player can pick up or tap while the bottom banner shows must lie clear of it. A part counts once
// it has rested (not moved) for a frame with its collider on: parts flying past do not.
class BannerWatch {
public:
    explicit BannerWatch(platform::Harness& h) : h_(h) {}

    void frame() {
        engine::GameObject* banner = h_.find("[sdk] Ad views/Banner");
        if (!banner || !banner->active_in_hierarchy()) return;
        const engine::Rect bar = h_.screen_bounds(*banner);
        std::map<const engine::GameObject*, engine::Vec3> now;
        auto check = [&](const engine::Component& c) {
            const engine::GameObject& o = c.object();
            if (!c.active_and_enabled()) return;
            const auto* col = o.get_component<engine::Collider2D>();
            if (!col || !col->takes_part()) return;
            now[&o] = o.position();
            const auto last = last_.find(&o);
            if (last == last_.end() || !(last->second == o.position())) return;
            if (overlap(h_.screen_bounds(o), bar)) covered_.insert(o.path());
        };
        for (auto* t : h_.world().find_components<game::DragTool>()) check(*t);
        for (auto* t : h_.world().find_components<game::TapTrigger>()) check(*t);
        last_ = std::move(now);
    }
    const std::set<std::string>& covered() const { return covered_; }

private:
    platform::Harness& h_;
    std::map<const engine::GameObject*, engine::Vec3> last_;
    std::set<std::string> covered_;
};

class LevelWalkthrough : public ::testing::TestWithParam<LevelRun> {};

TEST_P(LevelWalkthrough, FinishesTheLevelThroughRealInput) {
    walkthrough::register_types_once();
    const LevelRun run = GetParam();
    const std::string n = std::to_string(run.number);
    engine::LogCapture log;
    platform::Harness h;
    engine::World& w = h.world();
    // The SDKs as the game has them, with the shipped settings: the test network shows its banner.
    sdk::install(w, {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    const std::string placement = "Level" + n + "_Complete";
    // When the panel first shows and when the interstitial is asked for, wherever the script is then.
    double shown = -1, asked = -1;
    BannerWatch banner(h);
    h.on_frame([&] {
        banner.frame();
        auto* cs = game::changescene::instance.get();
        engine::GameObject* panel = cs ? cs->Levelcomplete.get() : nullptr;
        if (shown < 0 && panel && panel->active_in_hierarchy()) shown = w.clock().real_time();
        if (asked < 0 && interstitial_location(w) == placement) asked = w.clock().real_time();
    });
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file(run.name)));
    ASSERT_TRUE(h.run_until([&] { return asked >= 0; }, 10.0)) << "no interstitial \"" << placement << "\"";
    h.on_frame({});

    ASSERT_GE(shown, 0) << "no level-complete panel";
    EXPECT_EQ(w.prefs().get_int("LevelS" + n, 0), 1) << "the next level is unlocked";
    EXPECT_TRUE(completed_in_analytics(w, "Level" + n)) << "\"Level" << n << "\" completed in analytics";
    EXPECT_NEAR(asked - shown, 4.0, 0.1) << "the interstitial is asked 4 s after the panel";

    for (const std::string& path : banner.covered()) ADD_FAILURE() << path << " lies under the bottom banner";
    for (const engine::LogLine& l : log.lines())
        EXPECT_NE(l.level, engine::LogLevel::Error) << "error line: " << l.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWalkthrough, ::testing::ValuesIn(test_support::levels()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
