// The camera's skip offer in the real game: the level registers "DslrCamera", and a rewarded skip shows the
// level-complete panel and unlocks the next level.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "dslr_stage.h"
#include "engine/store/preferences.h"
#include "game/ads/MaxSdkManager.h"
#include "game/flow/changescene.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

namespace fs = std::filesystem;

TEST(DslrSkip, ARewardedSkipFinishesTheLevel) {
    dslr_test::register_types_once();
    platform::Harness h;
    // The game's ad settings, as the executable reads them, so the test network serves the rewarded ad.
    sdk::install(h.world(), {{}, fs::path(MENDERY_ASSETS_DIR) / "config"});
    ASSERT_TRUE(h.load(0));
    std::istringstream script(R"(pref firsttime 1
pref LevelS1 1
pref LevelS2 1
pref LevelS3 1
pref LevelS4 1
wait 6.1
click Canvas/PrivacyPanel/Box/Accept
wait 1
click Canvas/Play
wait 11.5
click Selection/UI/Levels/Level5
wait 1.5
click Hud/SkipButton
wait 0.5
click SkipOffer/Box/Yes
wait 5.5
click "[sdk] Test ad/Close"
wait 1
)");
    platform::ScriptRunner runner(h);
    const platform::ScriptResult r = runner.run(script, "skip");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;

    engine::World& w = h.world();
    auto* ads = game::MaxSdkManager::instance(w);
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->rewardedAdLocation, "DslrCamera_SkipReward");
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(flow->Levelcomplete.get(), nullptr);
    EXPECT_TRUE(flow->Levelcomplete->active_in_hierarchy());
    EXPECT_EQ(w.prefs().get_int("LevelS5", 0), 1);
    EXPECT_FALSE(flow->skip_flow_active());
}

}  // namespace
