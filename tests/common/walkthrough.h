#pragma once
// Playing a level's walkthrough script (levels/<device>/walkthrough.txt, or assets/walkthroughs/<device>.txt
// for a level without a folder) in a test harness, whole or up to a line, without its screenshot lines (the
// pictures are for the executable's runs).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/game_types.h"
#include "game/app/MainMenu.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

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

// Plays the script from its first line that starts with `from` up to (not including) the next one that
// starts with `stop`, or to its end when `stop` is empty.
inline ::testing::AssertionResult play_range(platform::Harness& h, const std::string& path, const std::string& from,
                                             const std::string& stop = "") {
    std::ifstream in(path);
    if (!in) return ::testing::AssertionFailure() << "no " << path;
    std::string line, lines;
    bool on = false;
    while (std::getline(in, line)) {
        if (on && !stop.empty() && line.rfind(stop, 0) == 0) break;
        on = on || line.rfind(from, 0) == 0;
        if (on && line.rfind("screenshot", 0) != 0) lines += line + "\n";
    }
    if (!on) return ::testing::AssertionFailure() << path << " has no line \"" << from << "\"";
    std::istringstream script(lines);
    platform::ScriptRunner runner(h);
    const platform::ScriptResult r = runner.run(script, path);
    if (!r.ok) return ::testing::AssertionFailure() << path << ":" << r.line << ": " << r.message;
    return ::testing::AssertionSuccess();
}

// A test on the real game from its first scene, with the SDKs as the game has them and no settings panel
// left open by an earlier test.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_types_once();
        game::MainMenu::settingPanelCheck = false;
        h = std::make_unique<platform::Harness>();
        sdk::install(h->world(), {h->data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
        ASSERT_TRUE(h->load(0));
    }
    void TearDown() override { game::MainMenu::settingPanelCheck = false; }

    std::unique_ptr<platform::Harness> h;
};

}  // namespace walkthrough
