// The shipped executable on the gameplay scene: a short headless script on a fresh data folder, checked
// through the state dump it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built program as a child process and judges it by its exit code and the JSON dump it
// leaves. The script clicks the second level's tile before the first's, so one run covers both a
// click that must start nothing and one that must start a level.
TEST(GameplayExecutable, OnlyTheFirstLevelOpensAndItsStartReachesAnalytics) {
    const fs::path exe = fs::path(MENDERY_BINARY_DIR) / "mendery";
    ASSERT_TRUE(fs::exists(exe)) << exe;
    const test_support::TempDir temp("mendery_gameplay_exe");
    const fs::path& dir = temp.path();
    fs::create_directories(dir / "data");
    {
        // The stream lives in its own block so that it is closed, and the script fully on disk,
        // before the program reads it.
        std::ofstream script(dir / "start.txt");
        script << "pref firsttime 1\n"
                  "wait 5\n"
                  "click Selection/UI/Levels/Level2\n"
                  "wait 0.5\n"
                  "click Selection/UI/Levels/Level1\n"
                  "wait 1\n";
    }
    const std::string cmd = exe.string() + " --headless --data-dir " + (dir / "data").string() + " --scene 3 --script " +
                            (dir / "start.txt").string() + " --dump " + (dir / "dump.json").string() + " 2>" +
                            (dir / "stderr.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dir / "dump.json");
    const json d = json::parse(in);

    EXPECT_EQ(d["scene"]["index"], 3);
    int unlocked = 0;
    // A key for a later level fails by name; the count below also catches LevelS0 being absent,
    // which this loop alone would pass over.
    for (auto& [key, value] : d["prefs"].items())
        if (key.rfind("LevelS", 0) == 0) {
            EXPECT_EQ(key, "LevelS0");
            ++unlocked;
        }
    EXPECT_EQ(unlocked, 1);
    // The stored index counts from 0, while the stage names below count from 1. The default of -1
    // keeps a missing key from passing as level 0.
    EXPECT_EQ(d["prefs"].value("SelectedLevel", -1), 0);
    int started1 = 0, started2 = 0;
    for (const auto& e : d["analytics"])
        if (e.value("call", "") == "ProgressionEvent" && e.value("status", "") == "Started") {
            started1 += e.value("stage", "") == "Level_1";
            started2 += e.value("stage", "") == "Level_2";
        }
    EXPECT_EQ(started1, 1);
    EXPECT_EQ(started2, 0) << "the locked tile started its level";
    for (const auto& line : d["log"]) EXPECT_NE(line.value("level", ""), "error") << line.value("text", "");
}

}  // namespace
