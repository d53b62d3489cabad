// A level standing still after its entrance costs nothing: with no input the game draws no frame at all.
#include <gtest/gtest.h>

#include "common/walkthrough.h"
#include <array>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/preferences.h"
#include "game/flow/IdleHint.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "sdk/sdk.h"

namespace {

// Through the menu and the selection screen to the phone, by real input, and past its curtain.
void to_the_phone(platform::Harness& h) {
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file("phone"), "screenshot phone_start.png"));
    h.seconds(2);
    // Its curtain lifted, the loading canvas is off: its spinning logo no longer runs.
    EXPECT_FALSE(h.get("Loading").active_self());
}

// The phone teaches with a moving hand from its first moment; with the hints turned off nothing moves.
TEST(Idle, ThePhoneStandingStillAfterItsEntranceDrawsNothing) {
    walkthrough::register_types_once();
    platform::HarnessOptions o;
    o.draw_frames = true;
    platform::Harness h(o);
    h.world().prefs().set_int(game::IdleHint::kPreference, 0);
    to_the_phone(h);
    int drawn = 0;
    for (int i = 0; i < 120; ++i) {
        h.frame();
        drawn += h.runtime().renderer().stats().redrawn_pixels > 0;
    }
    EXPECT_EQ(drawn, 0) << "of 120 idle frames";
}

// With the hints on, the hand is all that draws: never more than where it was and where it is.
TEST(Idle, ThePhoneStandingStillRedrawsOnlyItsTutorialHand) {
    walkthrough::register_types_once();
    platform::HarnessOptions o;
    o.draw_frames = true;
    platform::Harness h(o);
    to_the_phone(h);
    const game::IdleHint* hint = h.world().find_component<game::IdleHint>();
    ASSERT_NE(hint, nullptr);
    const engine::Camera* cam = engine::Camera::main(h.world());
    ASSERT_NE(cam, nullptr);
    auto hand_area = [&] {
        const auto* sr = hint->hand() ? hint->hand()->get_component<engine::SpriteRenderer>() : nullptr;
        std::array<engine::Vec3, 4> c{};
        if (!sr || !sr->world_corners(c)) return 0.0;
        const engine::Vec2 a = cam->world_to_screen(c[0]), b = cam->world_to_screen(c[2]);
        return static_cast<double>(std::abs(b.x - a.x) + 4) * static_cast<double>(std::abs(b.y - a.y) + 4);
    };
    int drawn = 0;
    double before = hand_area();
    for (int i = 0; i < 120; ++i) {
        h.frame();
        const double now = hand_area();
        const long long px = h.runtime().renderer().stats().redrawn_pixels;
        drawn += px > 0;
        EXPECT_LE(static_cast<double>(px), before + now) << "frame " << i;
        before = now;
    }
    EXPECT_GT(drawn, 0) << "the hand did not move";
}

}  // namespace
