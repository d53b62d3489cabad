/*
 * Steps a World frame by frame and checks its clock, its delayed calls and its coroutine waits
 * through what a Timed component has recorded. run turns seconds of real time into 60 Hz frames,
 * so the time scale changes only how far game time moves during them. reflect gives Timed's
 * operations their names, and invoke, send_message, call and start_routine with a string reach
 * them through those names.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/time/routine.h"

using namespace engine;

namespace {

struct Timed : Component {
    int pings = 0;
    int value = 0;
    // Starts at -1 so that a Read that copied the default value 0 can be told from no Read at all.
    int seen = -1;
    int with_arg = 0;
    std::vector<std::string> marks;

    void reflect(Reflector& r) override {
        r.op("Ping", [this] { ++pings; });
        r.op("Read", [this] { seen = value; });
        // The std::function wrapper states the argument type, since this operation takes an int
        // where the two above take nothing.
        r.op("Add", std::function<void(int)>([this](int n) { with_arg += n; }));
        r.routine("Story", [this] { return story(); });
    }

    // Leaves one mark before each wait, so marks.size() tells where the routine stands: 1 is the
    // game-time wait, 2 the real-time wait, 3 the wait for a frame, 4 the wait for value to become
    // 7, and 5 the end.
    Routine story() {
        marks.push_back("begin");
        co_await wait_seconds(1);
        marks.push_back("game1");
        co_await wait_real_seconds(1);
        marks.push_back("real1");
        co_await next_frame();
        marks.push_back("frame");
        co_await wait_until([this] { return value == 7; });
        marks.push_back("until");
    }

    // The pointer is kept across the wait, so the bool must outlive the routine.
    Routine real_wait(bool* done) {
        co_await wait_real_seconds(1);
        *done = true;
    }
};

void run(World& w, double seconds) {
    // Adding 0.5 rounds to the nearest frame. A product such as 0.45 * 60 may fall just under 27
    // in floating point, and plain truncation would then lose a frame.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) w.step();
}

TEST(Time, ClockFollowsTimeScale) {
    World w;
    w.set_time_scale(0.5f);
    // 60 frames of 1/60 s at scale 0.5 give 0.5 s of game time and 1 s of real time; the unscaled
    // delta stays at 1/60.
    run(w, 1);
    EXPECT_NEAR(w.clock().time(), 0.5, 1e-6);
    EXPECT_NEAR(w.clock().real_time(), 1.0, 1e-6);
    EXPECT_EQ(w.clock().frame_count(), 60);
    EXPECT_NEAR(w.clock().unscaled_delta_time(), 1.0 / 60, 1e-6);
}

TEST(Time, DelayedCallRunsOnGameTimeAndReadsStateWhenItRuns) {
    World w;
    auto& t = w.create_object("T").add_component<Timed>();
    t.invoke("Read", 0.5f);
    t.value = 3;  // changed after scheduling: the call must see 3
    // 27 frames reach 0.45 s, short of the 0.5 s delay; the 6 frames after them reach 0.55 s and
    // cross it.
    run(w, 0.45);
    EXPECT_EQ(t.seen, -1);
    run(w, 0.1);
    EXPECT_EQ(t.seen, 3);
}

TEST(Time, TimeScaleZeroFreezesDelayedCallsButNotRealWaits) {
    World w;
    auto& t = w.create_object("T").add_component<Timed>();
    bool real_done = false;
    t.invoke("Ping", 1.0f);
    t.start_routine(t.real_wait(&real_done));
    w.set_time_scale(0);
    run(w, 2);
    EXPECT_EQ(t.pings, 0);
    EXPECT_TRUE(real_done);
    w.set_time_scale(1);
    // 63 frames, just over the full second of the delay: the two frozen seconds took nothing off
    // it.
    run(w, 1.05);
    EXPECT_EQ(t.pings, 1);
}

TEST(Time, CancelAndIsInvoking) {
    World w;
    auto& t = w.create_object("T").add_component<Timed>();
    t.invoke("Ping", 0.2f);
    t.invoke("Read", 0.2f);
    EXPECT_TRUE(t.is_invoking("Ping"));
    t.cancel_invoke("Ping");
    EXPECT_FALSE(t.is_invoking("Ping"));
    run(w, 0.5);
    EXPECT_EQ(t.pings, 0);
    // A seen of 0 instead of -1 proves that Read still ran, so cancelling by name left the other
    // call alone.
    EXPECT_EQ(t.seen, 0);
}

TEST(Time, ByNameCallsAndMessages) {
    World w;
    auto& o = w.create_object("T");
    auto& a = o.add_component<Timed>();
    auto& b = o.add_component<Timed>();
    EXPECT_TRUE(o.send_message("Add", 4));
    // The message reaches both components, 4 + 4 = 8, whereas call below addresses a single one.
    EXPECT_EQ(a.with_arg + b.with_arg, 8);
    EXPECT_TRUE(o.send_message("Ping"));
    EXPECT_EQ(a.pings, 1);
    EXPECT_EQ(b.pings, 1);
    EXPECT_FALSE(o.send_message("Missing"));
    EXPECT_FALSE(a.call("Missing"));
}

TEST(Routines, WaitsInOrder) {
    World w;
    auto& t = w.create_object("T").add_component<Timed>();
    t.start_routine("Story");
    EXPECT_EQ(t.marks, (std::vector<std::string>{"begin"}));  // runs at once up to its first wait
    w.set_time_scale(0);
    run(w, 1.5);  // game time frozen
    EXPECT_EQ(t.marks.size(), 1u);
    w.set_time_scale(1);
    run(w, 1.0);
    EXPECT_EQ(t.marks.size(), 2u);
    // The real-time second starts when the routine reaches that wait, so the 1.5 s of real time
    // spent frozen earlier do not count towards it.
    run(w, 1.0);
    EXPECT_EQ(t.marks.size(), 3u);
    w.step();
    EXPECT_EQ(t.marks.size(), 4u);
    // The condition stays false for 60 frames and the routine stays put; once value is 7, a single
    // step is enough to finish it.
    run(w, 1);
    EXPECT_EQ(t.marks.size(), 4u);
    t.value = 7;
    w.step();
    EXPECT_EQ(t.marks.back(), "until");
}

// Each case ends the routine in a different way while it sits in its first wait, then lets more
// than that second pass and checks that it went no further.
TEST(Routines, EndWithTheirComponentOrObject) {
    struct Case {
        const char* what;
        std::function<void(World&, Timed&)> act;
    };
    const Case cases[] = {
        {"stop_all", [](World&, Timed& t) { t.stop_all_routines(); }},
        {"destroy component", [](World& w, Timed& t) { w.destroy(t); }},
        {"destroy object", [](World& w, Timed& t) { w.destroy(t.object()); }},
        {"deactivate object", [](World&, Timed& t) { t.object().set_active(false); }},
    };
    for (const auto& c : cases) {
        World w;
        auto& t = w.create_object("T").add_component<Timed>();
        // Two of the cases destroy the component, which leaves t dangling. The Ref tests false by
        // then, so after the action everything goes through it.
        Ref<Timed> ref = t.ref_as<Timed>();
        t.start_routine("Story");
        c.act(w, t);
        run(w, 1.5);
        if (ref) {
            EXPECT_EQ(ref->marks.size(), 1u) << c.what;
            // Switching the object back on must not revive the routine: 1.5 s later the only mark
            // is still "begin".
            ref->object().set_active(true);
            run(w, 1.5);
            EXPECT_EQ(ref->marks.size(), 1u) << c.what;
        }
        EXPECT_EQ(w.scheduler().routine_count(), 0u) << c.what;
    }
}

TEST(Routines, SceneLoadEndsThem) {
    World w;
    w.set_build_list({{"A", [](World& world) { world.create_object("T").add_component<Timed>(); }, {}}, {"B", {}, {}}});
    w.load_scene_now(0);
    w.find("T")->get_component<Timed>()->start_routine("Story");
    w.find("T")->get_component<Timed>()->invoke("Ping", 1);
    EXPECT_EQ(w.scheduler().routine_count(), 1u);
    w.load_scene(1);
    w.step();
    // Two seconds are longer than both the routine's first wait and the delayed call, so anything
    // that had survived the load would have come due.
    run(w, 2);
    EXPECT_EQ(w.scheduler().routine_count(), 0u);
    EXPECT_EQ(w.scheduler().invoke_count(), 0u);
}

}  // namespace
