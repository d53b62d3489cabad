/*
 * Steps a World at 60 frames a second and checks the transforms and fields that tweens drive. The
 * call that makes a tween does not advance it: the start value is read on the first update, so
 * settings chained onto the returned reference, and values set on the object just afterwards,
 * still take effect. Callbacks are counted rather than flagged, which exposes a repeated call as
 * well as a missing one, and count() shows that ended tweens are dropped.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

int frames_for(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }

// A plain float for the tweens that work through a getter and a setter instead of a transform.
struct Holder : Component {
    float fill = 0;
};

TEST(Tweens, EveryKindAndEasingEndsAtDurationWithOneCallback) {
    struct Case {
        const char* name;
        std::function<Tween&(TweenManager&, GameObject&)> make;
        std::function<float(GameObject&)> read;  // the driven value
        float end;
    };
    // The parent at (1, 1, 0) separates the two spaces: "move" ends at world x = -2, which is
    // local x = -3, while "move_local" is read in local space.
    const Case kinds[] = {
        {"move_local", [](TweenManager& t, GameObject& o) -> Tween& { return t.move_local(o, {3, 4, 0}, 1); },
         [](GameObject& o) { return o.local_position().y; }, 4},
        {"move", [](TweenManager& t, GameObject& o) -> Tween& { return t.move(o, {-2, 1, 0}, 1); },
         [](GameObject& o) { return o.position().x; }, -2},
        {"scale", [](TweenManager& t, GameObject& o) -> Tween& { return t.scale(o, {2, 2, 2}, 1); },
         [](GameObject& o) { return o.local_scale().x; }, 2},
        {"scale_y", [](TweenManager& t, GameObject& o) -> Tween& { return t.scale_y(o, 0.25f, 1); },
         [](GameObject& o) { return o.local_scale().y; }, 0.25f},
        {"rotate", [](TweenManager& t, GameObject& o) -> Tween& { return t.rotate(o, 90, 1); },
         [](GameObject& o) { return o.rotation(); }, 90},
        {"jump", [](TweenManager& t, GameObject& o) -> Tween& { return t.jump_local(o, {5, 0, 0}, 2, 2, 1); },
         [](GameObject& o) { return o.local_position().x; }, 5},
    };
    // InOutBack leaves the range between start and end on its way, so it also checks that the last
    // frame lands exactly on the end value.
    const Ease eases[] = {Ease::Default, Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutBack};
    for (const auto& k : kinds)
        for (Ease e : eases) {
            World w;
            auto& parent = w.create_object("P");
            parent.set_local_position({1, 1, 0});
            auto& o = w.create_object("O", &parent);
            int calls = 0;
            k.make(w.tweens(), o).set_ease(e).on_complete([&] { ++calls; });
            // 59 of the 60 frames, after which the callback must still be outstanding; the single
            // step below completes the tween.
            for (int i = 0; i < frames_for(1) - 1; ++i) w.step();
            EXPECT_EQ(calls, 0) << k.name << " ease " << int(e);
            w.step();
            EXPECT_EQ(calls, 1) << k.name << " ease " << int(e);
            EXPECT_NEAR(k.read(o), k.end, 1e-4) << k.name << " ease " << int(e);
            // Half a second more shows that a finished tween neither calls back again nor stays in
            // the manager.
            for (int i = 0; i < 30; ++i) w.step();
            EXPECT_EQ(calls, 1) << k.name;
            EXPECT_EQ(w.tweens().count(), 0u);
        }
}

TEST(Tweens, EasingCurvesHaveTheirShape) {
    EXPECT_FLOAT_EQ(apply_ease(Ease::Linear, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(apply_ease(Ease::InQuad, 0.5f), 0.25f);
    // The mirror of InQuad: 1 - 0.5 * 0.5 = 0.75. Default is expected to give the same value here.
    EXPECT_FLOAT_EQ(apply_ease(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(apply_ease(Ease::Default, 0.5f), 0.75f);
    EXPECT_LT(apply_ease(Ease::InOutBack, 0.1f), 0.0f);  // backs off first
    EXPECT_GT(apply_ease(Ease::InOutBack, 0.9f), 1.0f);  // overshoots last
    EXPECT_NEAR(apply_ease(Ease::InOutBack, 0.5f), 0.5f, 1e-6);
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutBack}) {
        EXPECT_NEAR(apply_ease(e, 0), 0, 1e-6);
        EXPECT_NEAR(apply_ease(e, 1), 1, 1e-6);
    }
}

// One jump of height 1.5 over 4 units in 60 frames. With linear easing x is 4 * 0.5 = 2 halfway,
// which is where the highest y must be found.
TEST(Tweens, JumpReachesItsApexHalfwayThroughEachJump) {
    World w;
    auto& o = w.create_object("O");
    w.tweens().jump_local(o, {4, 0, 0}, 1.5f, 1, 1).set_ease(Ease::Linear);
    float apex = -1, apex_x = 0;
    for (int i = 0; i < 60; ++i) {
        w.step();
        // The strict comparison keeps the first frame of the peak, and starting from -1 lets the
        // very first frame count.
        if (o.local_position().y > apex) {
            apex = o.local_position().y;
            apex_x = o.local_position().x;
        }
    }
    EXPECT_NEAR(apex, 1.5f, 0.01f);
    // x moves 4 / 60, about 0.067, per frame, so the tolerance accepts a peak that is one frame
    // off.
    EXPECT_NEAR(apex_x, 2.0f, 0.1f);
    EXPECT_NEAR(o.local_position().y, 0, 1e-5);
}

TEST(Tweens, ZeroDurationCompletesOnNextUpdate) {
    World w;
    auto& o = w.create_object("O");
    int calls = 0;
    w.tweens().scale(o, {0.8f, 0.8f, 0}, 0).on_complete([&] { ++calls; });
    // Nothing completes inside the call that makes the tween; otherwise on_complete would be
    // attached too late to be called.
    EXPECT_EQ(calls, 0);
    w.step();
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(o.local_scale().y, 0.8f);
}

TEST(Tweens, TimeScaleZeroFreezesGameTimeTweensOnly) {
    World w;
    auto& a = w.create_object("A");
    auto& b = w.create_object("B");
    w.tweens().move_local(a, {1, 0, 0}, 0.5f);
    w.tweens().move_local(b, {1, 0, 0}, 0.5f).set_real_time();
    w.set_time_scale(0);
    // One real second, twice the duration: the real-time tween has ended while the other has not
    // left its start.
    for (int i = 0; i < 60; ++i) w.step();
    EXPECT_FLOAT_EQ(a.local_position().x, 0);
    EXPECT_FLOAT_EQ(b.local_position().x, 1);
}

TEST(Tweens, DeadTargetKillsTweenWithoutCallback) {
    World w;
    auto& o = w.create_object("O");
    auto& h = o.add_component<Holder>();
    int calls = 0;
    w.tweens().move_local(o, {1, 0, 0}, 1).on_complete([&] { ++calls; });
    // Both lambdas hold h by reference, so the tween is tied to h.life(): once the component is
    // gone they must not run again.
    w.tweens()
        .to([&h] { return h.fill; }, [&h](float v) { h.fill = v; }, 1, 1, h.life())
        .on_complete([&] { ++calls; });
    // 20 of 60 frames, so both tweens are under way when their target goes; the 60 frames after
    // that would carry them past their end.
    for (int i = 0; i < 20; ++i) w.step();
    w.destroy(o);
    for (int i = 0; i < 60; ++i) w.step();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.tweens().count(), 0u);
}

TEST(Tweens, FloatTweenAndKillWithComplete) {
    World w;
    auto& o = w.create_object("O");
    auto& h = o.add_component<Holder>();
    int calls = 0;
    w.tweens().to([&h] { return h.fill; }, [&h](float v) { h.fill = v; }, 0.5f, 3, h.life()).set_ease(Ease::Linear);
    // 90 of 180 frames are half of the 3 s, and linear easing makes that half of 0.5, which is
    // 0.25.
    for (int i = 0; i < 90; ++i) w.step();
    EXPECT_NEAR(h.fill, 0.25f, 1e-3);
    w.tweens().move_local(o, {2, 0, 0}, 5).on_complete([&] { ++calls; });
    w.step();
    // Passing true takes the tween to its end value and calls its callback. The result is 1
    // because only the move is counted; the float tween, bound to h.life(), is still running.
    EXPECT_EQ(w.tweens().kill(o, true), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(o.local_position().x, 2);
}

TEST(Tweens, RotateTakesTheShortWay) {
    World w;
    auto& o = w.create_object("O");
    o.set_rotation(350);
    w.tweens().rotate(o, 10, 1).set_ease(Ease::Linear);
    for (int i = 0; i < 30; ++i) w.step();
    // From 350 to 10 the short way is +20 degrees, not -340. Halfway is 360, and the angle is not
    // wrapped back to 0.
    EXPECT_NEAR(o.rotation(), 360, 0.5f);
}

TEST(Tweens, StartValueIsTakenOnFirstUpdate) {
    World w;
    auto& o = w.create_object("O");
    w.tweens().scale_y(o, 1, 0.5f);
    o.set_local_scale({1, 0, 0});  // set right after the tween is made, as the exit panel does
    w.step();
    // One frame of 30 has passed, so a tween that starts from the 0 set above is still close to 0.
    // x stays at 1 because scale_y drives only y.
    EXPECT_LT(o.local_scale().y, 0.2f);
    EXPECT_FLOAT_EQ(o.local_scale().x, 1);
}

}  // namespace
