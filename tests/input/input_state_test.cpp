/*
 * Checks how touches and keys fed between frames appear to components during the frame. Events go
 * in through Input, a step runs one frame, and seen() returns the copy taken in that frame's
 * update, since the world ages the live input when the frame ends. Several changes to one finger
 * or key in a single gap are spread over the following frames, so none is lost.
 */
#include <gtest/gtest.h>

#include "input_world.h"

using namespace engine;
using input_test::InputWorld;

namespace {

TEST(Touches, PhasesAndDeltasFrameByFrame) {
    InputWorld t;
    Input& in = t.input();
    in.begin_touch(2, {100, 100});
    in.move_touch(2, {110, 100});  // same gap: still the frame it began
    t.step();
    ASSERT_EQ(t.seen().touch_count(), 1);
    EXPECT_EQ(t.seen().touch(0).finger_id, 2);
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(t.seen().touch(0).position, Vec2(110, 100));

    t.step();
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(t.seen().touch(0).delta, Vec2(0, 0));

    in.move_touch(2, {120, 90});
    in.move_touch(2, {130, 80});
    t.step();
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Moved);
    // Both moves fall in one gap and add up: from (110, 100) to (130, 80).
    EXPECT_EQ(t.seen().touch(0).delta, Vec2(20, -20));

    in.end_touch(2, {131, 80});
    t.step();
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Ended);
    // An ended touch stays listed for one frame, so components can react to it, and is gone in the
    // next.
    t.step();
    EXPECT_EQ(t.seen().touch_count(), 0);
}

TEST(Touches, ATapBetweenTwoFramesIsSeenDownThenUp) {
    InputWorld t;
    Input& in = t.input();
    in.begin_touch(0, {50, 50});
    in.end_touch(0, {50, 50});
    in.begin_touch(0, {60, 60});  // and down again
    t.step();
    ASSERT_EQ(t.seen().touch_count(), 1);
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Began);
    t.step();
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Ended);
    t.step();
    ASSERT_EQ(t.seen().touch_count(), 1);
    EXPECT_EQ(t.seen().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(t.seen().touch(0).position, Vec2(60, 60));
}

TEST(Touches, TenFingersAtMostAndAMoveOfAnUnknownFingerBeginsIt) {
    InputWorld t;
    Input& in = t.input();
    // Twelve fingers go down, more than the limit, and the last one is not tracked.
    for (int f = 0; f < 12; ++f) in.begin_touch(f, {10.0f * f, 0});
    t.step();
    EXPECT_EQ(t.seen().touch_count(), Input::kMaxTouches);
    EXPECT_EQ(t.seen().find_touch(11), nullptr);
    for (int f = 0; f < 12; ++f) in.end_touch(f, {0, 0});
    // The first frame shows the touches as ended and the second drops them.
    t.step(2);
    EXPECT_EQ(t.seen().touch_count(), 0);

    in.move_touch(5, {1, 2});
    t.step();
    ASSERT_NE(t.seen().find_touch(5), nullptr);
    EXPECT_EQ(t.seen().find_touch(5)->phase, TouchPhase::Began);
}

TEST(Keys, BackKeyDownHeldUp) {
    InputWorld t;
    Input& in = t.input();
    in.feed_key(Key::Escape, true);
    t.step();
    EXPECT_TRUE(t.seen().key_down(Key::Escape));
    EXPECT_TRUE(t.seen().key_held(Key::Escape));
    EXPECT_FALSE(t.seen().key_down(Key::F9));
    t.step();
    EXPECT_FALSE(t.seen().key_down(Key::Escape));
    EXPECT_TRUE(t.seen().key_held(Key::Escape));
    in.feed_key(Key::Escape, false);
    in.feed_key(Key::Escape, true);  // tapped again before the next frame
    t.step();
    // The release and the new press share a gap, so this frame reports only the release and the
    // next one the press.
    EXPECT_TRUE(t.seen().key_up(Key::Escape));
    t.step();
    EXPECT_TRUE(t.seen().key_down(Key::Escape));
    EXPECT_EQ(key_from_name("F11"), Key::F11);
    EXPECT_EQ(to_string(Key::Escape), "Escape");
    EXPECT_FALSE(key_from_name("Hyper"));
}

}  // namespace
