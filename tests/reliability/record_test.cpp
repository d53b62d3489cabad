// A session recorded with --record replays, from the same start, to the same state.
#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "reliability_util.h"

namespace {

using namespace reliability_test;

// The phone walkthrough up to the cleaning, with no pictures: taps, drags, rubs and waits through the
// splash, the menu, the loading scene and the selection screen.
std::string phone_start() { return phone_walkthrough_until("screenshot phone_cleaned") + "key escape\n"; }

nlohmann::json state(const fs::path& dump) {
    auto d = nlohmann::json::parse(read_file(dump), nullptr, false);
    if (d.is_object()) d.erase("log");  // lines name the data folder, which differs
    return d;
}

TEST(Record, AScriptedSessionReplaysToTheSameDump) {
    TempDir dir;
    dir.write("walk.txt", phone_start());
    const Outcome played = mendery({"--headless", "--seed", "7", "--data-dir", (dir / "first").string(), "--script",
                                    "walk.txt", "--record", "rec.txt", "--dump", "first.json"},
                                   dir, std::chrono::seconds(300));
    ASSERT_EQ(played.status, 0) << played.output;
    const std::string rec = read_file(dir / "rec.txt");
    EXPECT_NE(rec.find("point "), std::string::npos) << "the pointer was not recorded";
    EXPECT_NE(rec.find("pref \"firsttime\" 1"), std::string::npos);
    EXPECT_NE(rec.find("button down"), std::string::npos);
    EXPECT_NE(rec.find("keyboard Escape down"), std::string::npos);
    EXPECT_NE(rec.find("--seed 7"), std::string::npos) << rec.substr(0, 200);

    const Outcome replayed = mendery({"--headless", "--seed", "7", "--data-dir", (dir / "second").string(), "--script",
                                      "rec.txt", "--dump", "second.json"},
                                     dir, std::chrono::seconds(300));
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    const auto first = state(dir / "first.json"), second = state(dir / "second.json");
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["scene"]["name"], "3.Gameplay");
    EXPECT_GT(first["analytics"].size(), 3u);
    EXPECT_EQ(first, second);
}

TEST(Record, AnUnwritableRecordingIsAnError) {
    TempDir dir;
    const Outcome r = mendery({"--headless", "--data-dir", (dir / "data").string(), "--record", "/proc/rec.txt"}, dir);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write the recording /proc/rec.txt"), std::string::npos) << r.output;
}

}  // namespace
