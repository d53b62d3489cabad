#pragma once
// The real game headless on a fresh data folder, with the shipped ad and analytics settings, for driving the
// gameplay scene through its scene files and walkthrough scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/game_types.h"
#include "engine/core/engine_types.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/app/LoadingScene.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"
#include "game/flow/nextlevelscripts.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace gameplay_test {

namespace fs = std::filesystem;
using nlohmann::json;

inline const fs::path kAssets = MENDERY_ASSETS_DIR;
inline const fs::path kWalkthroughs = kAssets / "walkthroughs";
constexpr int kGameplayScene = 3;

using test_support::register_types_once;

struct Booted {
    Booted() {
        register_types_once();
        // Run-wide statics from an earlier test's run.
        game::changescene::LevelSelectedValue = 0;
        game::nextlevelscripts::currentIndex = 0;
        game::LoadingScene::sceneInd = 0;
        game::MainMenu::settingPanelCheck = false;
        game::MainMenu::isActivePanel = false;
    }
};

class Game : Booted {
public:
    explicit Game(bool offline = false) : harness(options(offline)), world(harness.world()) {
        sdk::install(world, {harness.data_dir(), kAssets / "config"});
    }

    bool open_gameplay() { return harness.load(kGameplayScene); }

    engine::GameObject& get(const std::string& path) { return harness.get(path); }
    bool active(const std::string& path) { return harness.get(path).active_in_hierarchy(); }
    // A scene root by name (names that objects deeper down share, such as "Selection").
    engine::GameObject& root(const std::string& name) {
        for (engine::GameObject* r : world.roots())
            if (r->name() == name) return *r;
        throw std::runtime_error("no root object " + name);
    }
    int pref(const std::string& key, int def = -1) { return world.prefs().get_int(key, def); }
    game::changescene& flow() {
        auto* f = game::changescene::instance.get();
        if (!f) throw std::runtime_error("no live changescene");
        return *f;
    }

    // Analytics progression events of `stage` with `status` ("Started", "Completed").
    int progressions(const std::string& stage, const std::string& status) {
        int n = 0;
        for (const auto& e : sdk::analytics_log(world))
            if (e.value("call", "") == "ProgressionEvent" && e.value("stage", "") == stage && e.value("status", "") == status) ++n;
        return n;
    }
    // Analytics ad events of `type` ("Reward", "Interstitial") at `location`.
    int ad_events(const std::string& type, const std::string& location) {
        int n = 0;
        for (const auto& e : sdk::analytics_log(world))
            if (e.value("call", "") == "AdEvent" && e.value("type", "") == type && e.value("location", "") == location) ++n;
        return n;
    }
    int ad_calls(const std::string& op) {
        int n = 0;
        for (const auto& e : sdk::ads_log(world))
            if (e.value("op", "") == op) ++n;
        return n;
    }

    platform::Harness harness;
    engine::World& world;

private:
    static platform::HarnessOptions options(bool offline) {
        platform::HarnessOptions o;
        o.offline = offline;
        return o;
    }
};

// Plays a walkthrough script, calling check(name) at each "# @check NAME" line (collected in `visited`);
// screenshot lines are left out (the executable's run takes the pictures). Fails with the script line that
// failed.
inline ::testing::AssertionResult play(Game& game, const std::string& script,
                                       const std::function<void(const std::string&)>& check,
                                       std::vector<std::string>& visited) {
    const fs::path file = kWalkthroughs / script;
    std::ifstream in(file);
    if (!in) return ::testing::AssertionFailure() << "no " << file;
    const std::string marker = "# @check ";
    std::string line, segment;
    int number = 0, first = 1;
    auto run = [&]() -> ::testing::AssertionResult {
        std::istringstream s(segment);
        platform::ScriptRunner runner(game.harness);
        const platform::ScriptResult r = runner.run(s, script);
        segment.clear();
        if (!r.ok) return ::testing::AssertionFailure() << script << ":" << first + r.line - 1 << ": " << r.message;
        return ::testing::AssertionSuccess();
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind(marker, 0) == 0) {
            if (auto r = run(); !r) return r;
            SCOPED_TRACE(script + " at @check " + line.substr(marker.size()));
            visited.push_back(line.substr(marker.size()));
            check(visited.back());
            if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "stopped at " << line;
            first = number + 1;
            continue;
        }
        // Keep the numbering of the file: a skipped line stays as an empty one.
        segment += (line.rfind("screenshot", 0) == 0 ? std::string() : line) + "\n";
    }
    return run();
}

}  // namespace gameplay_test
