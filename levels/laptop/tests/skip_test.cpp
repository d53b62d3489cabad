// The skip offer over the laptop level in the real gameplay scene: the reward is asked for under the
// "Laptop" context and, granted, finishes the level whatever step the repair is at. The panel comes from
// the reward, not from the level's own end.
#include <gtest/gtest.h>

#include "common/level_state.h"
#include "engine/render/particle_system.h"
#include "game/flow/counter.h"
#include "gameplay/gameplay_world.h"

namespace {

using gameplay_test::Game;

TEST(LaptopSkip, AGrantedRewardFinishesTheLevelThroughTheLaptopContext) {
    Game g;
    g.world.prefs().set_int("firsttime", 1);
    g.world.prefs().set_int("LevelS1", 1);
    ASSERT_TRUE(g.open_gameplay());
    g.harness.seconds(5);
    ASSERT_TRUE(g.harness.click(g.get("Selection/UI/Levels/Level2")));
    g.harness.seconds(1.5);
    ASSERT_TRUE(g.active("Levels/Laptop"));
    EXPECT_EQ(g.flow().current_skip_identifier(), "Laptop");
    // A step into the repair: the cracked screen goes.
    g.harness.tap(g.get("Levels/Laptop/Cracked/CrackedScreen"));
    g.harness.seconds(2.2);

    ASSERT_TRUE(g.harness.click(g.get("Hud/SkipButton")));
    ASSERT_TRUE(g.active("SkipOffer"));
    ASSERT_TRUE(g.harness.click(g.get("SkipOffer/Box/Yes")));
    g.harness.frame();
    EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 1);
    ASSERT_TRUE(g.harness.run_until([&] { return g.active("LevelComplete"); }, 8)) << "the test network grants";
    g.harness.frame();
    EXPECT_EQ(g.pref("LevelS2"), 1);
    EXPECT_EQ(g.ad_events("Reward", "Laptop_SkipReward"), 1);
    EXPECT_FALSE(g.get("Levels/Laptop/Effects/Complete").get_component<engine::ParticleSystem>()->is_alive())
        << "the laptop's own completion did not run";
    EXPECT_EQ(level_state::count(g.harness.world(), "Levels/Laptop"), 0) << "no step was skipped through";
    EXPECT_FALSE(g.flow().skip_flow_active());
    EXPECT_EQ(g.flow().current_skip_identifier(), "");
    EXPECT_EQ(g.progressions("Level2", "Completed"), 1);
}

}  // namespace
