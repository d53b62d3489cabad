// The laptop's screwdriver while it turns each of the four screws out and each of the four new screws in,
// played through the walkthrough: all of it is on the screen, the top screws included (upright there, its
// handle stood off the top edge), its tip stays on the screw, and it stands upright again once it leaves.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "common/walkthrough.h"
#include "sdk/sdk.h"

namespace {

const char* const kTurns[] = {
    "Levels/Laptop/Underside/OldScrew0",   "Levels/Laptop/Underside/OldScrew1",  "Levels/Laptop/Underside/OldScrew2",
    "Levels/Laptop/Underside/OldScrew3",   "Levels/Laptop/ScrewTargets/Target0", "Levels/Laptop/ScrewTargets/Target1",
    "Levels/Laptop/ScrewTargets/Target2", "Levels/Laptop/ScrewTargets/Target3",
};
const std::string kDriver = "Levels/Laptop/Tools/Driver/Screwdriver";

class ScrewdriverView : public ::testing::TestWithParam<const char*> {};

TEST_P(ScrewdriverView, StaysOnScreenWithItsTipOnTheScrew) {
    walkthrough::register_types_once();
    platform::Harness h;
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file("laptop"), "drag " + kDriver + " " + GetParam(), true));
    h.seconds(1);  // landed, turning
    engine::GameObject& driver = h.get(kDriver);
    const engine::Rect r = h.screen_bounds(driver);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.w, 1920);
    EXPECT_LE(r.y + r.h, 1080) << "the handle is off the top of the screen";
    // The tip: 1.63 below the centre along the screwdriver's own axis.
    const engine::Vec2 tip = engine::rotate({0, -1.63f}, driver.rotation()) + driver.position().xy();
    const engine::Vec3 screw = h.get(GetParam()).position();
    EXPECT_NEAR(tip.x, screw.x, 0.25f);
    EXPECT_NEAR(tip.y, screw.y, 0.4f);
    h.seconds(4);  // turned, gone back
    EXPECT_NEAR(driver.rotation(), 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Turns, ScrewdriverView, ::testing::ValuesIn(kTurns), [](const auto& info) {
    std::string n = info.param;
    return n.substr(n.rfind('/') + 1);
});

}  // namespace
