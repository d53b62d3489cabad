/*
 * Runs Animator inside a real World in quarter-second frames and checks the pose, sprite, current
 * state and events that come out. Each test describes its states as plain AnimState values, and
 * the animator helper attaches them to an object, so the first pose is already in place when the
 * helper returns. Stepping the world then moves the state's clock on, and the expected numbers
 * follow from the elapsed game time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;

namespace {

// A quarter is exact in binary, so four frames add up to exactly 1 s and keys or events at 0.5 and
// 1 are reached without rounding drift.
constexpr double kQuarter = 0.25;

// Builds the animator the way a scene does: fields first, then it wakes up.
Animator& animator(World& w, GameObject& o, std::vector<AnimState> states, std::string default_state,
                   bool enabled = true) {
    // Waking is held back until end_construction, so the states, the default state and the enabled
    // flag are all set when the animator starts.
    w.begin_construction();
    auto& a = o.add_component<Animator>();
    a.states = std::move(states);
    a.default_state = std::move(default_state);
    a.set_enabled(enabled);
    w.end_construction();
    return a;
}

void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.step(kQuarter);
}

// A screwdriver that turns while its animator is on (a tool enables it while held).
TEST(Animator, TurningScrewdriverRunsWhileEnabledAndResetsWhenDisabled) {
    World w;
    auto& tool = w.create_object("Screwdriver");
    tool.set_local_rotation(10);
    AnimState turn;
    turn.name = "turn";
    turn.relative = true;
    turn.rotation_times = {0, 1};
    turn.rotations = {0, 360};
    auto& a = animator(w, tool, {turn}, "turn", false);
    a.reset_on_disable = true;  // the default keeps the pose (see the level kit's tests)
    steps(w, 2);
    EXPECT_FLOAT_EQ(tool.local_rotation(), 10) << "off: nothing moves";

    a.set_enabled(true);
    EXPECT_EQ(a.current_state(), "turn");
    steps(w, 1);
    // Relative rotation keys are added to the angle the tool stood at: 0.25 s of a 1 s turn is 90
    // degrees on top of 10. The 0.5 s spent disabled does not count, or the turn would stand at
    // 270.
    EXPECT_NEAR(tool.local_rotation(), 10 + 90, 1e-3f);
    steps(w, 4);
    // Five frames are 1.25 s, which wraps to 0.25 s. The offset is again taken from the original
    // 10, so finished turns do not pile up.
    EXPECT_NEAR(tool.local_rotation(), 10 + 90, 1e-3f) << "one full turn later";

    a.set_enabled(false);
    EXPECT_FLOAT_EQ(tool.local_rotation(), 10);
}

TEST(Animator, WalkingCharacterStepsThroughSpriteFrames) {
    World w;
    auto s1 = std::make_shared<Sprite>(), s2 = std::make_shared<Sprite>(), s3 = std::make_shared<Sprite>();
    w.assets().put("sprite", "walk/1", s1);
    w.assets().put("sprite", "walk/2", s2);
    w.assets().put("sprite", "walk/3", s3);
    auto& guy = w.create_object("Technician");
    auto& sr = guy.add_component<SpriteRenderer>();
    AnimState walk;
    walk.name = "walk";
    walk.sprites = {"walk/1", "walk/2", "walk/3"};
    // At 4 fps each world step advances one sprite. The first sprite already shows on waking, so
    // steps 1 to 4 give indexes 1, 2, 0 and 1.
    walk.fps = 4;
    animator(w, guy, {walk}, "walk");
    EXPECT_EQ(sr.sprite(), s1);
    std::vector<std::shared_ptr<Sprite>> seen;
    for (int i = 0; i < 4; ++i) {
        w.step(kQuarter);
        seen.push_back(sr.sprite());
    }
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<Sprite>>{s2, s3, s1, s2}));
}

TEST(Animator, PulsingHintAndBouncingArrowAreRelativeToWhereTheyStand) {
    World w;
    AnimState pulse;
    pulse.name = "pulse";
    pulse.relative = true;
    pulse.scale_times = {0, 0.5f, 1};
    pulse.scales = {{1, 1, 1}, {1.2f, 1.2f, 1}, {1, 1, 1}};
    AnimState bounce;
    bounce.name = "bounce";
    bounce.relative = true;
    bounce.speed = 2;  // a full bounce every half second
    bounce.position_times = {0, 0.5f, 1};
    bounce.positions = {{0, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}};

    auto& hint = w.create_object("Hint");
    hint.set_local_scale({2, 2, 1});
    animator(w, hint, {pulse}, "pulse");
    auto& arrow = w.create_object("Arrow");
    arrow.set_local_position({3, 1, 0});
    animator(w, arrow, {bounce}, "bounce");

    w.step(kQuarter);
    // Relative scale keys multiply the object's own scale: 0.25 s is halfway from 1 to 1.2, so the
    // factor is 1.1 on a scale of 2.
    EXPECT_NEAR(hint.local_scale().x, 2 * 1.1f, 1e-4f);
    // At speed 2 the same 0.25 s reaches key time 0.5, the top of the bounce, 0.5 above the
    // starting y of 1.
    EXPECT_NEAR(arrow.local_position().y, 1.5f, 1e-4f);
    w.step(kQuarter);
    EXPECT_NEAR(hint.local_scale().x, 2 * 1.2f, 1e-4f);
    EXPECT_NEAR(arrow.local_position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(arrow.local_position().x, 3.0f, 1e-4f);

    w.set_time_scale(0);  // the settings panel stops the game clock
    w.step(kQuarter);
    EXPECT_NEAR(hint.local_scale().x, 2 * 1.2f, 1e-4f);
}

// An opening animation that calls an operation at its end and then settles into an idle state.
TEST(Animator, EventsRunByNameAndANonLoopingStateHandsOverToNext) {
    struct Listener : Component {
        int opened = 0, ticks = 0;
        void reflect(Reflector& r) override {
            r.op("OpeningDone", [this] { ++opened; });
            r.op("Tick", [this] { ++ticks; });
        }
    };
    World w;
    auto& panel = w.create_object("Panel");
    auto& listener = panel.add_component<Listener>();
    AnimState open;
    open.name = "open";
    open.loop = false;
    open.next = "idle";
    open.scale_times = {0, 1};
    open.scales = {{0, 0, 1}, {1, 1, 1}};
    open.event_times = {1};
    open.events = {"OpeningDone"};
    AnimState idle;
    idle.name = "idle";
    // Equal rotation keys move nothing; they give the idle state its length of 0.5 s.
    idle.rotation_times = {0, 0.5f};
    idle.rotations = {0, 0};
    idle.event_times = {0};
    idle.events = {"Tick"};
    auto& a = animator(w, panel, {open, idle}, "open");
    EXPECT_FLOAT_EQ(panel.local_scale().x, 0);

    steps(w, 3);
    EXPECT_EQ(listener.opened, 0);
    EXPECT_EQ(a.current_state(), "open");
    steps(w, 1);
    EXPECT_EQ(listener.opened, 1);
    EXPECT_EQ(a.current_state(), "idle");
    // Idle has no scale keys, so the last scale of the opening stays.
    EXPECT_FLOAT_EQ(panel.local_scale().x, 1);
    steps(w, 4);  // two idle passes of 0.5 s: the event at 0 runs once per pass
    // One tick comes on entering idle, in the frame the opening ended, and one more at each wrap,
    // 0.5 s and 1 s later.
    EXPECT_EQ(listener.ticks, 3);
    EXPECT_EQ(listener.opened, 1);

    LogCapture log;
    EXPECT_FALSE(a.play("missing"));
    EXPECT_TRUE(log.contains("no state \"missing\""));
    EXPECT_EQ(a.current_state(), "idle");
}

}  // namespace
