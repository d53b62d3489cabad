#pragma once
// Playing a level's walkthrough script (levels/<device>/walkthrough.txt, or assets/walkthroughs/<device>.txt
// for a level without a folder) in a test harness, whole or up to a line, without its screenshot lines (the
// pictures are for the executable's runs).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/game_types.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"

namespace walkthrough {

using test_support::register_types_once;

inline std::string file(const std::string& device) { return platform::AssetPaths::built_in().walkthrough(device).string(); }

// Plays the script up to the first line that starts with `stop` (including it with `through`); the whole
// script when `stop` is empty.
inline ::testing::AssertionResult play(platform::Harness& h, const std::string& path, const std::string& stop = "",
                                       bool through = false) {
    std::ifstream in(path);
    if (!in) return ::testing::AssertionFailure() << "no " << path;
    std::string line, lines;
    bool found = stop.empty();
    bool stopped = false;
    while (!stopped && std::getline(in, line)) {
        const bool hit = !stop.empty() && line.rfind(stop, 0) == 0;
        if ((!hit || through) && line.rfind("screenshot", 0) != 0) lines += line + "\n";
        found = found || hit;
        stopped = hit;
        if (line.rfind("screenshot", 0) == 0) lines += "\n";  // keep line numbers
    }
    if (!found) return ::testing::AssertionFailure() << path << " has no line \"" << stop << "\"";
    std::istringstream script(lines);
    platform::ScriptRunner runner(h);
    const platform::ScriptResult r = runner.run(script, path);
    if (!r.ok) return ::testing::AssertionFailure() << path << ":" << r.line << ": " << r.message;
    return ::testing::AssertionSuccess();
}

}  // namespace walkthrough
