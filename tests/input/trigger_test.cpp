#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "input_world.h"

using namespace engine;
using input_test::Events;
using input_test::InputWorld;

namespace {

TEST(Triggers, EnterOnceWhileOverlappingThenExitOnceWhenApart) {
    InputWorld t;
    auto& target = t.box("Target", {0, 0, 0});
    auto& tool = t.box("Tool", {5, 0, 0});
    t.step();
    EXPECT_TRUE(t.take().empty());

    tool.set_position({0.9f, 0, 0});
    t.step();
    EXPECT_EQ(t.take(), (Events{"Target:enter:Tool", "Tool:enter:Target"}));
    t.step(3);
    EXPECT_TRUE(t.take().empty()) << "a resting contact raises nothing more";

    tool.set_position({1.1f, 0, 0});
    t.step();
    EXPECT_EQ(t.take(), (Events{"Target:exit:Tool", "Tool:exit:Target"}));
    EXPECT_FALSE(t.w.physics().in_contact(*target.get_component<Collider2D>(), *tool.get_component<Collider2D>()));
}

// A collider that stops taking part raises nothing and is forgotten; coming back while overlapping enters.
TEST(Triggers, DisableAndDeactivateRaiseNothingAndComingBackEntersAgain) {
    struct Case {
        const char* what;
        void (*off)(GameObject&);
        void (*on)(GameObject&);
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject& o) { o.get_component<Collider2D>()->set_enabled(false); },
         [](GameObject& o) { o.get_component<Collider2D>()->set_enabled(true); }},
        {"object deactivated", [](GameObject& o) { o.set_active(false); }, [](GameObject& o) { o.set_active(true); }},
        {"parent deactivated", [](GameObject& o) { o.parent()->set_active(false); },
         [](GameObject& o) { o.parent()->set_active(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputWorld t;
        t.box("Target", {0, 0, 0});
        auto& holder = t.w.create_object("Holder");
        auto& tool = t.box("Tool", {0.5f, 0, 0}, {1, 1}, &holder);
        t.step();
        EXPECT_EQ(t.take(), (Events{"Target:enter:Tool", "Tool:enter:Target"}));

        c.off(tool);
        t.step(2);
        EXPECT_TRUE(t.take().empty());
        EXPECT_EQ(t.w.physics().contact_count(), 0u);

        c.on(tool);
        t.step();
        EXPECT_EQ(t.take(), (Events{"Target:enter:Tool", "Tool:enter:Target"}));

        // Off and on again before the next frame (a tool that jumps back at once on release) enters anew.
        c.off(tool);
        c.on(tool);
        t.step();
        EXPECT_EQ(t.take(), (Events{"Target:enter:Tool", "Tool:enter:Target"}));
    }
}

TEST(Triggers, DestroyedObjectIsForgottenSilently) {
    InputWorld t;
    t.box("Target", {0, 0, 0});
    auto& tool = t.box("Tool", {0.5f, 0, 0});
    t.step();
    t.take();
    t.w.destroy(tool);
    t.step(2);
    EXPECT_TRUE(t.take().empty());
    EXPECT_EQ(t.w.physics().contact_count(), 0u);
}

TEST(Triggers, TwoSolidCollidersRaiseNothingAndOneObjectNeverTouchesItself) {
    InputWorld t;
    auto& a = t.box("A", {0, 0, 0});
    auto& b = t.box("B", {0.2f, 0, 0});
    a.get_component<Collider2D>()->is_trigger = false;
    b.get_component<Collider2D>()->is_trigger = false;
    a.add_component<CircleCollider2D>().is_trigger = false;
    t.step();
    EXPECT_TRUE(t.take().empty());

    b.get_component<Collider2D>()->is_trigger = true;
    t.step();
    // The box and the circle of A each meet B's box; A's own two colliders never pair.
    EXPECT_EQ(t.take(), (Events{"A:enter:B", "B:enter:A", "A:enter:B", "B:enter:A"}));
}

// The consume contract: the first target switches the tool's collider off, so a second target that the
// tool reached in the same frame hears nothing; switched on again, the tool enters both anew.
TEST(Triggers, ColliderSwitchedOffByAHandlerDropsTheRestOfTheFrame) {
    struct Consumer : Component {
        Events* log = nullptr;
        void on_trigger_enter(Collider2D& other) override {
            log->push_back(object().name() + ":enter:" + other.object().name());
            other.set_enabled(false);
        }
    };
    InputWorld t;
    auto& tool = t.box("Tool", {10, 0, 0});
    auto& first = t.w.create_object("First");
    first.add_component<BoxCollider2D>();
    first.add_component<Consumer>().log = &t.log;
    t.box("Second", {1.3f, 0, 0});
    t.step();
    tool.set_position({0.65f, 0, 0});
    t.step();
    EXPECT_EQ(t.take(), (Events{"Tool:enter:First", "First:enter:Tool"}));

    tool.get_component<Collider2D>()->set_enabled(true);
    t.step();
    EXPECT_EQ(t.take(), (Events{"Tool:enter:First", "First:enter:Tool"}))
        << "First consumes it again before Second's turn";
}

struct OverlapCase {
    const char* what;
    Vec3 a_pos;
    float a_rot;
    Vec3 a_scale;
    Vec3 b_pos;
    bool overlap;
};

// Box A is 1 x 1; box B is 1 x 1 at b_pos, unrotated.
TEST(Triggers, RotatedAndScaledBoxes) {
    const OverlapCase cases[] = {
        {"axis aligned, apart", {0, 0, 0}, 0, {1, 1, 1}, {1.2f, 0, 0}, false},
        {"edge to edge", {0, 0, 0}, 0, {1, 1, 1}, {1.0f, 0, 0}, true},
        {"45 degrees reaches out to 0.707", {0, 0, 0}, 45, {1, 1, 1}, {1.2f, 0, 0}, true},
        {"45 degrees, just beyond the corner", {0, 0, 0}, 45, {1, 1, 1}, {1.25f, 0, 0}, false},
        // Near a 45 degree corner, B's corner region is empty: a bounding-box test would say yes.
        {"diagonal gap a bounding box misses", {0, 0, 0}, 45, {1, 1, 1}, {1.05f, 1.05f, 0}, false},
        {"stretched along x", {0, 0, 0}, 0, {3, 1, 1}, {1.9f, 0, 0}, true},
        {"stretched along x, turned upright", {0, 0, 0}, 90, {3, 1, 1}, {1.9f, 0, 0}, false},
        {"stretched along x, turned upright, above", {0, 0, 0}, 90, {3, 1, 1}, {0, 1.9f, 0}, true},
        {"mirrored keeps its size", {0, 0, 0}, 0, {-3, 1, 1}, {1.9f, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputWorld t;
        auto& a = t.box("A", c.a_pos);
        a.set_local_rotation(c.a_rot);
        a.set_local_scale(c.a_scale);
        auto& b = t.box("B", c.b_pos);
        EXPECT_EQ(a.get_component<Collider2D>()->overlaps(*b.get_component<Collider2D>()), c.overlap);
        t.step();
        EXPECT_EQ(!t.take().empty(), c.overlap);
    }
}

TEST(Triggers, CirclesScaleByTheLargerAxisAndOffsetsTurnWithTheObject) {
    InputWorld t;
    auto& c = t.circle("C", {0, 0, 0}, 0.5f);
    c.set_local_scale({-2, 1, 1});  // radius 1
    auto& probe = t.circle("P", {1.4f, 0, 0}, 0.5f);
    EXPECT_TRUE(c.get_component<Collider2D>()->overlaps(*probe.get_component<Collider2D>()));
    probe.set_position({1.6f, 0, 0});
    EXPECT_FALSE(c.get_component<Collider2D>()->overlaps(*probe.get_component<Collider2D>()));

    // A box offset to the right of a parent turned by 90 degrees sits above it.
    auto& parent = t.w.create_object("Parent");
    parent.set_position({5, 0, 0});
    parent.set_local_rotation(90);
    auto& child = t.box("Child", {0, 0, 0}, {0.2f, 0.2f}, &parent);
    child.set_local_position({0, 0, 0});
    child.get_component<BoxCollider2D>()->offset = {2, 0};
    EXPECT_TRUE(child.get_component<Collider2D>()->contains({5, 2}));
    EXPECT_FALSE(child.get_component<Collider2D>()->contains({7, 0}));

    // Box against circle, near the box's turned corner.
    auto& box = t.box("Box", {0, 10, 0});
    box.set_local_rotation(45);
    auto& ball = t.circle("Ball", {0.707f + 0.3f, 10, 0}, 0.29f);
    EXPECT_FALSE(box.get_component<Collider2D>()->overlaps(*ball.get_component<Collider2D>()));
    ball.get_component<CircleCollider2D>()->radius = 0.31f;
    EXPECT_TRUE(ball.get_component<Collider2D>()->overlaps(*box.get_component<Collider2D>()));
}

}  // namespace
