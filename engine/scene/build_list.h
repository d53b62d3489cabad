#pragma once
// The build list (assets/scenes/build.json): which scene file sits at each build index and under which
// name, plus scenes that are loaded by name only.
//
//   {"build":  [{"name": "0.Splash", "file": "splash.json"}, {"name": "1.MainMenu", "file": "mainmenu.json"}],
//    "scenes": [{"name": "0.LoadingScene", "file": "loadingscreen.json"}]}
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/scene_fault.h"

namespace engine {

class SceneFile;
class World;

struct BuildList {
    struct Entry {
        std::string name;
        std::string file;  // relative to the scenes folder
    };
    std::vector<Entry> build;   // by build index
    std::vector<Entry> scenes;  // by name only

    // Reads the list; faults name the file and the entry. Entries with faults are left out.
    static BuildList read(const std::filesystem::path& file, SceneFaults& faults);

    // Gives the world its build list and named scenes, each checked before it replaces the current scene.
    void install(World& world, const SceneFile& files) const;

    // Files of both lists, build order first.
    std::vector<std::string> files() const;
};

}  // namespace engine
