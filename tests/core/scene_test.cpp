/*
 * Drives World's scene loading with small components and checks what survives a load, when the
 * switch takes place and in which order the callbacks run. Each SceneDef in the build list carries
 * a builder lambda that fills the scene. load_scene only requests a switch, which the next step
 * carries out at its end, while load_scene_now has switched by the time it returns. Keeper and
 * After record into static members that outlive a World, so a test resets them before it relies on
 * them.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// The game's singleton pattern: the first copy is kept across loads, a later copy destroys its own object.
struct Keeper : Component {
    // Static, so it is not tied to one World; the test clears it before and after its run, or the
    // first Keeper of a run could take itself for a duplicate.
    static inline Ref<Keeper> instance;
    static inline int awakes = 0;
    int created_in_frame = -1;
    void awake() override {
        // Counted before the duplicate check, so a copy that destroys itself counts too: loading
        // Zero and then One gives 2 awakes but one live Keeper.
        ++awakes;
        if (instance) {
            // The object lives on until the end of a frame, so the return is needed: without it
            // the dying copy would replace instance.
            world().destroy(object());
            return;
        }
        instance = ref_as<Keeper>();
        created_in_frame = static_cast<int>(world().clock().frame_count());
        world().keep_across_loads(object());
    }
};

struct Loader : Component {
    int target = -1;
    bool ran_after = false;
    void update() override {
        // A negative target means no request. The load waits for the end of the frame, so this
        // component still exists when target is cleared, which keeps one request to one load.
        if (target >= 0) {
            world().load_scene(target);
            target = -1;
        }
    }
};

struct After : Component {
    static inline int updates = 0;
    void update() override { ++updates; }
};

// Both scenes hold a Keeper, so the second load is bound to produce a duplicate. The name is
// captured by value because the builder runs long after this function has returned.
SceneDef scene_with_keeper(std::string name) {
    return {name, [name](World& w) {
                auto& k = w.create_object("Keeper");
                k.add_component<Keeper>();
                auto& l = w.create_object("Loader");
                l.add_component<Loader>();
                w.create_object(name + "-content").add_component<After>();
            },
            {}};
}

TEST(Scenes, DeferredLoadKeepsSingletonAndDropsDuplicate) {
    Keeper::instance.reset();
    Keeper::awakes = 0;
    World w;
    w.set_build_list({scene_with_keeper("Zero"), scene_with_keeper("One")});
    std::vector<std::string> loaded;
    w.on_scene_loaded([&](const Scene& s) { loaded.push_back(s.name()); });

    ASSERT_TRUE(w.load_scene_now(0));
    Keeper* first = Keeper::instance.get();
    ASSERT_NE(first, nullptr);
    w.step();

    // Reset after the first step so that only the frame of the request counts: 0 would mean the
    // old scene was cut short, 2 that the new one also ran in that frame.
    After::updates = 0;
    w.find("Loader")->get_component<Loader>()->target = 1;
    w.step();
    // The rest of the frame ran in the old scene; the load happened at its end.
    EXPECT_EQ(After::updates, 1);
    EXPECT_EQ(w.active_scene_name(), "One");
    EXPECT_EQ(w.active_scene_index(), 1);
    EXPECT_EQ(w.find("Zero-content"), nullptr);
    ASSERT_NE(w.find("One-content"), nullptr);

    w.step();  // the duplicate goes at the end of this frame
    EXPECT_EQ(Keeper::instance.get(), first);
    EXPECT_EQ(w.find_components<Keeper>().size(), 1u);
    EXPECT_EQ(Keeper::awakes, 2);

    // Reloading the same scene discards everything but the kept objects.
    w.load_scene("One");
    // The first step performs the load and awakes another duplicate Keeper; the second removes it.
    w.step();
    w.step();
    EXPECT_EQ(w.find_components<Keeper>().size(), 1u);
    EXPECT_EQ(Keeper::instance.get(), first);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Zero", "One", "One"}));
    Keeper::instance.reset();
}

TEST(Scenes, UnknownSceneIsRefused) {
    World w;
    w.set_build_list({{"Only", {}, {}}});
    EXPECT_FALSE(w.load_scene(3));
    EXPECT_FALSE(w.load_scene("Nope"));
    EXPECT_TRUE(w.load_scene(0));
}

TEST(Scenes, LoadedNotificationComesAfterAwakeBeforeStart) {
    World w;
    struct Hooks : Component {
        std::vector<std::string>* log = nullptr;
        // Dereferences log unchecked, so the test also relies on the builder setting the field
        // before awake runs.
        void awake() override { log->push_back("awake"); }
        void start() override { log->push_back("start"); }
    };
    std::vector<std::string> log;
    w.set_build_list({{"S", [&](World& world) {
                           auto& h = world.create_object("H").add_component<Hooks>();
                           h.log = &log;  // fields are set before awake: construction defers it
                       },
                       {}}});
    w.on_scene_loaded([&](const Scene&) { log.push_back("loaded"); });
    w.load_scene_now(0);
    w.step();
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "loaded", "start"}));
}

}  // namespace
