/*
 * Feeds pointer moves, button changes and touches into a small world and checks which object hears
 * down, drag and up. Each test builds its own InputWorld, places boxes and compares the log from
 * take_pointer() with an exact, ordered list. Reading the log also empties it, so each comparison
 * covers only what happened since the one before. The feed and touch calls only queue input, and
 * step() runs the frame that delivers it, while press, move and release run their own frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "input_world.h"

using namespace engine;
using input_test::Events;
using input_test::InputWorld;

namespace {

// A 400 x 400 px button in the middle of the screen (world -2..2 on both axes).
struct UiButton {
    GameObject* object = nullptr;
    int clicks = 0;

    explicit UiButton(World& w) {
        w.create_object(std::string(EventSystem::kObjectName)).add_component<EventSystem>();
        auto& canvas = w.create_object("Canvas");
        canvas.add_component<Canvas>();
        canvas.add_component<RectTransform>().stretch_to_parent();
        auto& b = w.create_object("Button", &canvas);
        auto& rt = b.add_component<RectTransform>();
        rt.set_size_delta({400, 400});
        auto& img = b.add_component<Image>();
        auto& button = b.add_component<Button>();
        button.set_target_graphic(&img);
        // The listener keeps the address of this UiButton, so it must not be copied or moved while
        // the world can still deliver clicks.
        button.add_listener([this] { ++clicks; });
        object = &b;
    }
};

TEST(Pointer, UiTakesThePressAndNoObjectSeesIt) {
    InputWorld t;
    // Under is covered by the button on both axes, so it would take the press at the origin if the
    // UI did not come first. Beside, at x = 5, lies well past the button's right edge at x = 2.
    auto& under = t.box("Under", {0, 0, 0}, {2, 2});
    InputWorld::sprite(under, "Drag", 100);
    auto& beside = t.box("Beside", {5, 0, 0});
    UiButton ui(t.w);

    t.step();
    EXPECT_FALSE(t.input().pointer_over_ui(t.w)) << "the pointer starts in the bottom-left corner";
    t.input().feed_pointer_move(t.screen_of({0, 0, 0}));
    t.step();
    EXPECT_TRUE(t.input().pointer_over_ui(t.w));

    t.press({0, 0, 0});
    EXPECT_EQ(t.w.ui().selected(), ui.object);
    // At x = 0.5 the pointer is still on the button, so the release counts as a click.
    t.move({0.5f, 0, 0});
    t.release();
    EXPECT_EQ(ui.clicks, 1);
    EXPECT_TRUE(t.take_pointer().empty()) << "the object under the button heard nothing";

    t.press({5, 0, 0});
    EXPECT_FALSE(t.input().pointer_over_ui(t.w));
    EXPECT_EQ(t.w.ui().selected(), nullptr) << "a press beside the UI clears its selection";
    t.release();
    EXPECT_EQ(t.take_pointer(), (Events{"Beside:down", "Beside:up"}));
    EXPECT_EQ(ui.clicks, 1);
    (void)beside;
}

struct Stack {
    const char* what;
    // Three boxes on one spot, created in this order; "" = no sprite renderer.
    const char* layer[3];
    // Has no effect for a box whose layer is "", since the order is set together with the sprite.
    int order[3];
    const char* expected;
};

TEST(Pointer, TopmostBySortingLayerThenOrderThenHierarchy) {
    const Stack cases[] = {
        {"higher order", {"Default", "Default", "Default"}, {5, 9, 0}, "B"},
        {"layer beats order", {"Drag", "Default", "Default"}, {0, 50, 9}, "A"},
        {"tie: later in the hierarchy", {"Default", "Default", "Default"}, {3, 3, 3}, "C"},
        {"no sprite ranks below every sprite", {"Default", "", ""}, {-100, 0, 0}, "A"},
        {"among objects without sprites, the later", {"", "", ""}, {0, 0, 0}, "C"},
    };
    for (const Stack& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row keeps boxes and events of one case out of the next.
        InputWorld t;
        const char* names[3] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            auto& o = t.box(names[i], {0, 0, 0});
            // Tests the first character, so "" leaves the box with its collider alone.
            if (*c.layer[i]) InputWorld::sprite(o, c.layer[i], c.order[i]);
        }
        t.press({0.1f, 0.1f, 0});
        t.release();
        EXPECT_EQ(t.take_pointer(), (Events{std::string(c.expected) + ":down", std::string(c.expected) + ":up"}));
    }
}

TEST(Pointer, DisabledCollidersAndInactiveObjectsAreNotHit) {
    InputWorld t;
    auto& bottom = t.box("Bottom", {0, 0, 0});
    InputWorld::sprite(bottom, "Default", 0);
    auto& middle = t.box("Middle", {0, 0, 0});
    InputWorld::sprite(middle, "Default", 1);
    auto& top = t.box("Top", {0, 0, 0});
    InputWorld::sprite(top, "Default", 2);
    // Top and Middle would both win by sorting order, so each is taken out in its own way, one by
    // its collider and one by its object. Only then can Bottom, with order 0, be hit.
    top.get_component<Collider2D>()->set_enabled(false);
    middle.set_active(false);
    t.press({0, 0, 0});
    t.release();
    EXPECT_EQ(t.take_pointer(), (Events{"Bottom:down", "Bottom:up"}));

    t.press({0.6f, 0, 0});  // beside every box
    t.release();
    EXPECT_TRUE(t.take_pointer().empty());
}

TEST(Pointer, TurnedBoxIsHitWhereItIsNotWhereItWas) {
    InputWorld t;
    // Unturned, the bar covers x -2..2 and y -0.25..0.25. Turned by 90 degrees it covers x
    // -0.25..0.25 and y -2..2, so (1.5, 0) changes from a hit to a miss and (0, 1.5) from a miss
    // to a hit.
    auto& bar = t.box("Bar", {0, 0, 0}, {4, 0.5f});
    bar.set_local_rotation(90);
    t.press({1.5f, 0, 0});
    t.release();
    EXPECT_TRUE(t.take_pointer().empty());
    t.press({0, 1.5f, 0});
    t.release();
    EXPECT_EQ(t.take_pointer(), (Events{"Bar:down", "Bar:up"}));
}

// A tool is dragged off its spot and over another object: drag and release stay with the tool, even once a
// target has switched the tool's collider off (the consume contract).
TEST(Pointer, DragAndReleaseGoToThePressedObject) {
    InputWorld t;
    auto& tool = t.box("Tool", {-3, 0, 0});
    InputWorld::sprite(tool, "Default", 0);
    auto& other = t.box("Other", {3, 0, 0});
    InputWorld::sprite(other, "Drag", 10);

    t.press({-3, 0, 0});
    EXPECT_EQ(t.input().pressed_object(), &tool);
    t.move({0, 0, 0});
    t.move({3, 0, 0});  // over Other, which is on top
    // The pressed object is remembered from the press and not looked up again under the pointer,
    // so losing its collider does not end the drag.
    tool.get_component<Collider2D>()->set_enabled(false);
    t.step();  // held without moving: still a drag
    t.release();
    // Three drags: one for each of the two moves and one for the frame held still. The release
    // frame adds only the up.
    EXPECT_EQ(t.take_pointer(), (Events{"Tool:down", "Tool:drag", "Tool:drag", "Tool:drag", "Tool:up"}));
    EXPECT_EQ(t.input().pressed_object(), nullptr);
    t.step(2);
    EXPECT_TRUE(t.take_pointer().empty());
}

TEST(Pointer, PressAndReleaseBetweenTwoFramesShowInTwoFrames) {
    InputWorld t;
    t.box("Key", {0, 0, 0});
    // Four events wait before the first frame. That frame takes the move and the first down, the
    // second takes the up and the third the last down, as a frame shows at most one button change.
    // Without this a quick tap would cancel itself out and Key would hear nothing.
    t.input().feed_pointer_move(t.screen_of({0, 0, 0}));
    t.input().feed_pointer_button(true);
    t.input().feed_pointer_button(false);
    t.input().feed_pointer_button(true);
    t.step();
    EXPECT_TRUE(t.seen().pointer_went_down());
    EXPECT_TRUE(t.seen().pointer_held());
    EXPECT_FALSE(t.seen().pointer_went_up());
    EXPECT_EQ(t.take_pointer(), (Events{"Key:down"}));
    t.step();
    EXPECT_TRUE(t.seen().pointer_went_up());
    EXPECT_FALSE(t.seen().pointer_held());
    EXPECT_EQ(t.take_pointer(), (Events{"Key:up"}));
    t.step();
    EXPECT_TRUE(t.seen().pointer_went_down());
    EXPECT_EQ(t.take_pointer(), (Events{"Key:down"}));
    EXPECT_EQ(t.input().waiting_events(), 0u);
}

// On a phone the first finger is the pointer: a touch presses, drags and releases objects.
TEST(Pointer, FirstFingerDrivesThePointer) {
    InputWorld t;
    t.box("Screw", {1, 1, 0});
    // Finger 4 becomes the pointer because it lands first; finger 7 joins a frame later.
    t.input().begin_touch(4, t.screen_of({1, 1, 0}));
    t.step();
    t.input().begin_touch(7, t.screen_of({-3, -3, 0}));  // a second finger does not move the pointer
    t.input().move_touch(4, t.screen_of({2, 1, 0}));
    t.step();
    EXPECT_EQ(t.seen().pointer_position(), t.screen_of({2, 1, 0}));
    // Lifting the second finger must not release the pointer. The frame counts as held without
    // movement and gives the second drag in the list below.
    t.input().end_touch(7, t.screen_of({-3, -3, 0}));
    t.step();
    EXPECT_TRUE(t.seen().pointer_held());
    t.input().end_touch(4, t.screen_of({2, 1, 0}));
    t.step();
    EXPECT_TRUE(t.seen().pointer_went_up());
    EXPECT_EQ(t.take_pointer(), (Events{"Screw:down", "Screw:drag", "Screw:drag", "Screw:up"}));
}

}  // namespace
