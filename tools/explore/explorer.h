#pragma once
// Plays a level's walkthrough and, at each of its inputs, tries every move a player could make instead
// (each enabled part dropped on each enabled collider, each tap target, the last drop again) at a few
// moments of the wait before it: at once, mid-way, and just before the input. Each try is a fork of the
// game at that moment, so it costs only what it plays; after the move it goes on with the walkthrough and
// must reach the level-complete panel. When the walkthrough no longer fits (the move was a valid step in
// another order), a small solver plays the moves that advance the level. A try that cannot reach the panel
// is written out as a script that replays it from a fresh start.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/paths.h"

namespace explore {

struct Options {
    platform::AssetPaths assets = platform::AssetPaths::built_in();  // the game played, with its walkthroughs
    std::filesystem::path out_dir;       // where stuck scripts go
    std::filesystem::path cache_dir;     // shared raster cache (sizes only, once warm)
    std::filesystem::path config_dir;    // the SDKs' shipped settings
    int jobs = 2;
    // Moments per wait: 1 (just before the input) to 3 (at once, mid-way, just before).
    int moments = 3;
    int solver_steps = 20;
};

struct LevelReport {
    std::string device;
    long tried = 0;
    long finished = 0;  // walkthrough rejoined, finished, or solved
    long solved = 0;    // of those, by the solver
    std::vector<std::string> stuck;  // script files
    std::string error;               // the walkthrough itself did not finish
    double seconds = 0;
};

LevelReport explore_level(const std::string& device, const Options& options);

}  // namespace explore
