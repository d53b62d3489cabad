#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Records every hook it sees as "tag:hook".
struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::function<void(Probe&)> on_update;

    void note(const char* what) {
        if (log) log->push_back(tag + ":" + what);
    }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (on_update) on_update(*this);
    }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

Probe& probe(GameObject& o, std::vector<std::string>& log, std::string tag, bool enabled = true) {
    // Set the log before the hooks can run: build it detached from the world's lifecycle.
    o.world().begin_construction();
    auto& p = o.add_component<Probe>();
    p.log = &log;
    p.tag = std::move(tag);
    p.set_enabled(enabled);
    o.world().end_construction();
    return p;
}

using Log = std::vector<std::string>;

TEST(Lifecycle, OrderOnActiveObject) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    auto& o = w.create_object("A");
    probe(o, log, "a");
    EXPECT_EQ(log, (Log{"a:awake", "a:enable"}));
    w.step();
    w.step();
    EXPECT_EQ(log, (Log{"a:awake", "a:enable", "a:start", "a:update", "a:update"}));
}

TEST(Lifecycle, InactiveObjectWaitsForFirstActivation) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    auto& parent = w.create_object("P");
    auto& child = w.create_object("C", &parent);
    parent.set_active(false);
    probe(child, log, "c");
    w.step();
    EXPECT_TRUE(log.empty());
    parent.set_active(true);
    EXPECT_EQ(log, (Log{"c:awake", "c:enable"}));
    w.step();
    parent.set_active(false);
    parent.set_active(true);
    w.step();
    EXPECT_EQ(log, (Log{"c:awake", "c:enable", "c:start", "c:update", "c:disable", "c:enable", "c:update"}));
}

TEST(Lifecycle, DisabledComponentIsAwakeButNotStarted) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    auto& o = w.create_object("A");
    auto& p = probe(o, log, "a", false);
    w.step();
    EXPECT_EQ(log, (Log{"a:awake"}));
    p.set_enabled(true);
    w.step();
    EXPECT_EQ(log, (Log{"a:awake", "a:enable", "a:start", "a:update"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    auto& o = w.create_object("A");
    auto& a = probe(o, log, "a");
    a.on_update = [&](Probe& self) {
        if (self.world().clock().frame_count() == 1) {
            auto& b = self.object().add_component<Probe>();
            b.log = &log;
            b.tag = "b";
            log.push_back("b:added");
        }
    };
    w.step();
    w.step();
    // b was added after its awake could see the tag; what matters: no update before start, start next frame.
    const Log tail(log.begin() + 3, log.end());
    EXPECT_EQ(tail, (Log{"a:update", "b:added", "b:start", "a:update", "b:update"}));
}

TEST(Lifecycle, DestroyIsDeferredToEndOfFrame) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    auto& o = w.create_object("A");
    auto& other = w.create_object("B");
    auto& a = probe(o, log, "a");
    probe(other, log, "b");
    w.step();
    log.clear();
    Ref<GameObject> ref = o.ref();
    Ref<Component> comp = a.ref();
    a.on_update = [&](Probe& self) { self.world().destroy(self.object()); };
    w.step();
    // The destroyed object's hooks run after the rest of the frame (b still updated).
    EXPECT_EQ(log, (Log{"a:update", "b:update", "a:disable", "a:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(w.find("A"), nullptr);
}

TEST(Lifecycle, DestroyedComponentLeavesObject) {
    Log log;  // outlives the world, whose teardown still logs
    World w;
    auto& o = w.create_object("A");
    auto& a = probe(o, log, "a");
    w.step();
    w.destroy(a);
    EXPECT_EQ(o.get_component<Probe>(), nullptr);  // already gone for look-ups
    w.step();
    EXPECT_EQ(o.components().size(), 0u);
}

TEST(Hierarchy, ReparentKeepsWorldOrLocal) {
    World w;
    auto& p = w.create_object("P");
    p.set_local_position({10, 0, 0});
    p.set_local_scale({2, 2, 1});
    p.set_local_rotation(90);
    auto& c = w.create_object("C");
    c.set_local_position({1, 1, 0});

    c.set_parent(&p, true);
    EXPECT_NEAR(c.position().x, 1, 1e-4);
    EXPECT_NEAR(c.position().y, 1, 1e-4);
    EXPECT_NEAR(c.lossy_scale().x, 1, 1e-4);
    EXPECT_NEAR(c.rotation(), 0, 1e-4);

    c.set_parent(nullptr, true);
    c.set_local_position({1, 0, 0});
    c.set_parent(&p, false);
    // local (1,0) under a parent rotated 90 and scaled 2 at (10,0): world (10, 2)
    EXPECT_NEAR(c.position().x, 10, 1e-4);
    EXPECT_NEAR(c.position().y, 2, 1e-4);
    EXPECT_EQ(c.path(), "P/C");
    EXPECT_EQ(w.find("P/C"), &c);
}

TEST(Hierarchy, SiblingOrderAndActivity) {
    World w;
    auto& p = w.create_object("P");
    auto& a = w.create_object("a", &p);
    auto& b = w.create_object("b", &p);
    EXPECT_EQ(b.sibling_index(), 1);
    b.set_sibling_index(0);
    EXPECT_EQ(p.child(0), &b);
    EXPECT_EQ(a.sibling_index(), 1);
    p.set_active(false);
    EXPECT_TRUE(a.active_self());
    EXPECT_FALSE(a.active_in_hierarchy());
    EXPECT_EQ(w.find("a"), nullptr);
    EXPECT_EQ(w.find_any("a"), &a);
}

}  // namespace
