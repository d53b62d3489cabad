/*
 * Checks the orthographic camera's conversions between screen pixels and world units, and how the
 * main camera is chosen. Conversions are tested as round trips over several screen sizes and
 * poses, then against fixed numbers for the default screen. Choosing the main camera depends on
 * its tag, on the component being enabled and on its object being active.
 */
#include <gtest/gtest.h>

#include "render_world.h"

namespace {

using namespace render_test;

void expect_near(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(Camera, ScreenAndWorldRoundTripAtSeveralScreensAndPoses) {
    struct Case {
        int width, height;
        Vec3 at;
        float rotation, size;
    };
    const Case cases[] = {
        {1920, 1080, {0, 0, -10}, 0, 5.4f},
        {1280, 720, {3, -2, -10}, 0, 5.4f},
        {1024, 768, {-1.5f, 0.25f, -10}, 30, 7.0f},
    };
    for (const Case& c : cases) {
        RenderWorld w(c.width, c.height);
        Camera& cam = w.camera(c.at);
        cam.object().set_rotation(c.rotation);
        cam.set_orthographic_size(c.size);
        // {17, 900} lies above the 720 and 768 pixel screens, so points off the screen must
        // convert without being clamped.
        for (Vec2 p : {Vec2{0, 0}, Vec2{c.width * 0.5f, c.height * 0.5f}, Vec2{17, 900}, Vec2{1000, 3}}) {
            const Vec3 world = cam.screen_to_world(p);
            EXPECT_EQ(world.z, 0);
            expect_near(cam.world_to_screen(world), p);
        }
        // The centre of the screen is the camera's position; the view is 2 * size high.
        expect_near(cam.screen_to_world({c.width * 0.5f, c.height * 0.5f}).xy(), c.at.xy());
        // With rotation the top of the screen is no longer straight up in world y, so the height
        // is compared only for upright cameras.
        if (c.rotation == 0) {
            const Vec3 top = cam.screen_to_world({c.width * 0.5f, static_cast<float>(c.height)});
            EXPECT_NEAR(top.y - c.at.y, c.size, 1e-4f);
        }
    }
}

TEST(Camera, DesignScreenIsOneHundredPixelsPerUnit) {
    RenderWorld w;
    Camera& cam = w.camera();
    // 1080 pixels show 2 * 5.4 = 10.8 units, so one unit is 100 pixels and (1, 1) lands at 960 +
    // 100, 540 + 100. The width follows from the aspect: 10.8 * 16 / 9 = 19.2.
    expect_near(cam.world_to_screen({1, 1, 0}), {1060, 640});
    expect_near(cam.screen_to_world({0, 0}).xy(), {-9.6f, -5.4f});
    const Rect view = cam.view_rect();
    EXPECT_NEAR(view.w, 19.2f, 1e-4f);
    EXPECT_NEAR(view.h, 10.8f, 1e-4f);
}

TEST(Camera, MainPrefersTheEnabledCameraTaggedMainCamera) {
    RenderWorld w;
    Camera& other = w.world.create_object("Other").add_component<Camera>();
    EXPECT_EQ(Camera::main(w.world), &other);  // no tagged camera yet: the first one

    Camera& tagged = w.camera();
    EXPECT_EQ(Camera::main(w.world), &tagged);

    // Disabling the component and deactivating its object are tried separately, as either one must
    // hand the role to the untagged camera.
    tagged.set_enabled(false);
    EXPECT_EQ(Camera::main(w.world), &other);
    tagged.set_enabled(true);
    tagged.object().set_active(false);
    EXPECT_EQ(Camera::main(w.world), &other);
    other.object().set_active(false);
    EXPECT_EQ(Camera::main(w.world), nullptr);
}

}  // namespace
