// The level-complete panel in a scene without the sound manager: the reveal runs, the sounds are skipped.
#include <gtest/gtest.h>

#include "common/missing_lines.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/app/AudioManager.h"
#include "game/flow/levelcomplete.h"

namespace {

TEST(LevelComplete, WithoutASoundManagerTheRevealStillRuns) {
    engine::World w;
    ASSERT_EQ(game::AudioManager::instance.get(), nullptr);
    missing_lines::Expected log;
    auto& panel = w.create_object("Levelcomplete");
    auto& star = w.create_object("Star", &panel);
    star.set_local_scale({0, 0, 0});
    auto& lc = panel.add_component<game::levelcomplete>();
    lc.star1 = star.ref();
    for (int i = 0; i < 60 * 3; ++i) w.step();
    EXPECT_TRUE(log.contains("no sound manager"));
    EXPECT_NEAR(star.local_scale().x, 2, 1e-3);
}

}  // namespace
