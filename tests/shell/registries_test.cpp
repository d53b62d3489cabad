/*
 * Checks when scene-wide components become reachable through their static instance, and that
 * loading a scene again starts from fresh state. Both tests build a small scene in code, load it,
 * step the world and compare before and after.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/flow/LevelState.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "shell_world.h"

namespace {

// Each registry stores itself on its first frame, not when it is created; a fresh scene brings fresh ones.
template <class R>
void registers_on_first_frame() {
    engine::World world;
    world.set_build_list(
        {shell_test::code_scene("Game", [](engine::World& w) { w.create_object("Registry").add_component<R>(); })});
    // The second pass matters most: instance must move from the first load's component to the
    // newly created one, again no earlier than its first frame.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        world.load_scene_now(0);
        R* created = world.find_component<R>();
        ASSERT_NE(created, nullptr);
        EXPECT_NE(R::instance.get(), created) << "set before the first frame";
        world.step();
        EXPECT_EQ(R::instance.get(), created);
    }
}

TEST(Registries, InstanceSetOnFirstFrame) {
    registers_on_first_frame<game::counter>();
    registers_on_first_frame<game::indications>();
    registers_on_first_frame<game::particles>();
}

TEST(Registries, ReloadStartsALevelsCountsAndGatesAtZero) {
    engine::World world;
    world.set_build_list({shell_test::code_scene(
        "Game", [](engine::World& w) { w.create_object("Phone").add_component<game::LevelState>(); })});
    world.load_scene_now(0);
    world.step();
    auto* level = world.find_component<game::LevelState>();
    ASSERT_NE(level, nullptr);
    level->count("steps") += 3;
    level->count("masks") += 1;
    EXPECT_TRUE(level->fire("parts in"));
    world.load_scene(0);
    world.step();
    world.step();
    // Looked up again because the reload replaces the component, and the old pointer must not be
    // used after it.
    level = world.find_component<game::LevelState>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->value("steps"), 0);
    EXPECT_EQ(level->value("masks"), 0);
    EXPECT_FALSE(level->fired("parts in"));
}

}  // namespace
