#pragma once
// The game's level list (scenes/levels.json), for tests that play or check every level. A list that cannot
// be read is a failure of every such test, not an empty table.
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow/level_manifest.h"

namespace game {
// Parameterised tests print a level by its name.
inline void PrintTo(const LevelEntry& level, std::ostream* os) { *os << level.name; }
}  // namespace game

namespace test_support {

inline const game::LevelManifest& level_manifest() {
    static const game::LevelManifest m = [] {
        game::LevelManifest read = game::LevelManifest::read(std::string(MENDERY_ASSETS_DIR) + "/scenes/levels.json");
        if (!read.error.empty()) {
            std::fprintf(stderr, "%s\n", read.error.c_str());
            std::abort();
        }
        return read;
    }();
    return m;
}

inline const std::vector<game::LevelEntry>& levels() { return level_manifest().levels; }

}  // namespace test_support
