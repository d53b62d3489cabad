#pragma once
// Every test that boots real scenes needs the engine's and the game's component types, registered once.
#include "engine/core/engine_types.h"
#include "game/game_types.h"

namespace test_support {

inline void register_types_once() {
    static const bool done = [] {
        engine::register_engine_types();
        game::register_game_types();
        return true;
    }();
    (void)done;
}

}  // namespace test_support
