#pragma once
// The list of levels (scenes/levels.json), as the tools and tests read it. The game itself reads it through
// the scene files, whose "for_each" entries place a level panel, a tile and the flow's lists per entry.
#include <filesystem>
#include <string>
#include <vector>

namespace game {

struct LevelEntry {
    int number = 0;      // on its tile; the entries go 1, 2, 3 ...
    std::string name;    // the device: its folder levels/<name>/ (or walkthroughs/<name>.txt, sprites/<name>/)
    std::string title;   // under its tile
    std::string object;  // the root its scene places under Levels
    std::string icon;    // the tile's sprite
    std::string scene;   // in the scenes folder
    int steps = 0;       // what the HUD's step bar counts to
    bool last = false;   // the last level: its panel offers no Next
};

struct LevelManifest {
    std::vector<LevelEntry> levels;
    std::string error;  // empty when the list was read and holds together

    // Reads `file` and checks it: numbers 1..n in order, names and objects unique, exactly one last entry
    // and it comes last.
    static LevelManifest read(const std::filesystem::path& file);
    const LevelEntry* find(const std::string& name) const;
};

}  // namespace game
