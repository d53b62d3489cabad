#pragma once
// Reading a level's own state in a test: the LevelState on the level's root (found by path or from any
// object of the level).
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/flow/LevelState.h"

namespace level_state {

// The level state of the object at `path` (the level's root or anything in it); null without one.
inline game::LevelState* of(engine::World& world, const std::string& path) {
    engine::GameObject* o = world.find_any(path);
    return o ? game::LevelState::of(*o) : nullptr;
}

// A count of that level; -1 when there is no such level.
inline int count(engine::World& world, const std::string& path, std::string_view name = "steps") {
    const game::LevelState* s = of(world, path);
    return s ? s->value(name) : -1;
}

}  // namespace level_state
