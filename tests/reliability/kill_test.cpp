// The game killed outright (the system ends a game behind a full-screen ad all the time) loses nothing the
// player already saw happen.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/store/preferences.h"
#include "reliability_util.h"

namespace {

using namespace reliability_test;

// The phone walkthrough up to the level-complete panel, then a dump that says the panel is up, then a
// long wait for the kill.
std::string phone_until_complete() {
    return phone_walkthrough_until("screenshot phone_repaired") + "wait 1\ndump ready.json\nwait 600\n";
}

TEST(Kill, AFinishedLevelIsOnDiskTheMomentThePanelShows) {
    TempDir dir;
    dir.write("script.txt", phone_until_complete());
    Game game({"--headless", "--data-dir", (dir / "data").string(), "--script", "script.txt"}, dir.path(), dir / "log.txt");

    nlohmann::json ready;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < until && game.running()) {
        ready = nlohmann::json::parse(read_file(dir / "ready.json"), nullptr, false);
        if (!ready.is_discarded() && ready.is_object()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(ready.is_object()) << read_file(dir / "log.txt");
    ASSERT_EQ(ready["prefs"].value("LevelS1", 0), 1) << "the level was not completed: " << ready.dump(1);

    game.signal(SIGKILL);
    const int status = game.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto prefs = engine::Preferences::open(dir / "data" / "prefs.sqlite3");
    EXPECT_TRUE(prefs->can_save()) << prefs->problem();
    EXPECT_EQ(prefs->get_int("LevelS1"), 1);
    for (const auto& [key, value] : ready["prefs"].items()) EXPECT_EQ(prefs->get_int(key, -999), value.get<int>()) << key;
}

}  // namespace
