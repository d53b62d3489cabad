/*
 * Asks the UI which object lies under a screen point and compares the answer with the object that
 * should be on top there. Each test places boxes around the screen centre (960, 540), then changes
 * one thing, such as an order, a switch or a transform, and casts again. The world is reused
 * within a test, so a later check depends on the changes made or undone before it.
 */
#include <gtest/gtest.h>

#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "render_world.h"

namespace {

using namespace render_test;

TEST(UiRaycast, TopmostCanvasAndLaterSiblingsWin) {
    RenderWorld w;
    Canvas& high = w.canvas("High", 5);
    Canvas& low = w.canvas("Low", 0);  // created later, but drawn below
    GameObject& low_panel = w.box("LowPanel", low.object(), {0, 0}, {800, 600});
    GameObject& high_panel = w.box("HighPanel", high.object(), {0, 0}, {200, 200});
    UiSystem& ui = w.world.ui();
    // off_high lies at x = 1260: outside the high panel, which ends at 1060, but inside the low
    // one, which ends at 1360.
    const Vec2 centre{960, 540}, off_high{960 + 300, 540};

    EXPECT_EQ(ui.raycast(centre), &high_panel);
    EXPECT_EQ(ui.raycast(off_high), &low_panel);
    EXPECT_EQ(ui.raycast({10, 10}), nullptr);
    EXPECT_FALSE(ui.over_ui({10, 10}));

    // Within a canvas, a later sibling and a child draw over earlier ones.
    GameObject& cover = w.box("Cover", low.object(), {300, 0}, {50, 50});
    // Inner is created after Cover and still loses to it. It is a child of LowPanel, an earlier
    // sibling of Cover, so place in the hierarchy decides and not creation time.
    GameObject& inner = w.box("Inner", low_panel, {300, 0}, {10, 10});
    EXPECT_EQ(ui.raycast(off_high), &cover);
    cover.set_active(false);
    EXPECT_EQ(ui.raycast(off_high), &inner);

    // Reordering canvases changes who wins.
    low.set_sorting_order(10);
    EXPECT_EQ(ui.raycast(centre), &low_panel);
}

TEST(UiRaycast, NonTargetsInactiveAndDisabledThingsAreIgnored) {
    RenderWorld w;
    Canvas& under = w.canvas("Under", 0);
    Canvas& over = w.canvas("Over", 1);
    GameObject& base = w.box("Base", under.object(), {0, 0}, {400, 400});
    GameObject& top = w.box("Top", over.object(), {0, 0}, {400, 400});
    UiSystem& ui = w.world.ui();
    const Vec2 p{960, 540};
    // This starting state gives the later checks their meaning: Base may win only because
    // something about Top was switched off.
    ASSERT_EQ(ui.raycast(p), &top);

    top.get_component<Image>()->set_raycast_target(false);
    EXPECT_EQ(ui.raycast(p), &base);
    // Each switch is turned back on before the next is tried, so that one cause is tested at a
    // time.
    top.get_component<Image>()->set_raycast_target(true);

    top.get_component<Image>()->set_enabled(false);
    EXPECT_EQ(ui.raycast(p), &base);
    top.get_component<Image>()->set_enabled(true);

    over.object().set_active(false);
    EXPECT_EQ(ui.raycast(p), &base);
    over.object().set_active(true);

    over.set_enabled(false);
    EXPECT_EQ(ui.raycast(p), &base);
    over.set_enabled(true);

    // Top was hit without the test adding a raycaster to its canvas, but one that is present and
    // disabled takes the whole canvas out.
    over.object().add_component<GraphicRaycaster>().set_enabled(false);
    EXPECT_EQ(ui.raycast(p), &base);
    over.object().get_component<GraphicRaycaster>()->set_enabled(true);
    EXPECT_EQ(ui.raycast(p), &top);

    // Labels let presses through unless asked not to.
    auto& label = w.box("Label", over.object(), {0, 0}, {400, 400}, false).add_component<Text>();
    label.set_text("Hello");
    EXPECT_EQ(ui.raycast(p), &top);
    label.set_raycast_target(true);
    EXPECT_EQ(ui.raycast(p), &label.object());

    // An invisible image still catches the pointer (an input blocker is one).
    label.set_raycast_target(false);
    top.get_component<Image>()->set_color({0, 0, 0, 0.001f});
    EXPECT_EQ(ui.raycast(p), &top);
}

TEST(UiRaycast, FollowsScaleAndRotation) {
    RenderWorld w;
    Canvas& c = w.canvas("Canvas");
    GameObject& bar = w.box("Bar", c.object(), {0, 0}, {400, 40});
    UiSystem& ui = w.world.ui();
    // The bar covers 200 pixels to each side but only 20 up and down, so 150 sideways hits and 150
    // vertically misses. A quarter turn swaps the two.
    EXPECT_EQ(ui.raycast({960 + 150, 540}), &bar);
    EXPECT_EQ(ui.raycast({960, 540 + 150}), nullptr);
    bar.set_local_rotation(90);
    EXPECT_EQ(ui.raycast({960 + 150, 540}), nullptr);
    EXPECT_EQ(ui.raycast({960, 540 + 150}), &bar);
    // A box opening from zero height cannot be hit until it has some.
    bar.set_local_rotation(0);
    bar.set_local_scale({1, 0, 0});
    // The point lies exactly on the collapsed bar, so a rect without area must count as a miss
    // even there.
    EXPECT_EQ(ui.raycast({960, 540}), nullptr);
}

}  // namespace
