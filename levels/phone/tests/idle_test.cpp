// A level standing still after its entrance costs nothing: with no input the game draws no frame at all.
#include <gtest/gtest.h>

#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "sdk/sdk.h"

namespace {

TEST(Idle, ThePhoneStandingStillAfterItsEntranceDrawsNothing) {
    walkthrough::register_types_once();
    platform::HarnessOptions o;
    o.draw_frames = true;
    platform::Harness h(o);
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    // Through the menu and the selection screen to the phone, by real input, and past its curtain.
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file("phone"), "screenshot phone_start.png"));
    h.seconds(2);
    // Its curtain lifted, the loading canvas is off: its spinning logo no longer runs.
    EXPECT_FALSE(h.get("Loading").active_self());
    int drawn = 0;
    for (int i = 0; i < 120; ++i) {
        h.frame();
        drawn += h.runtime().renderer().stats().redrawn_pixels > 0;
    }
    EXPECT_EQ(drawn, 0) << "of 120 idle frames";
}

}  // namespace
