// The mendery executable from outside: flags, exit codes, validation messages, headless screenshots,
// scripts and dumps, and preferences that outlive the run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "platform/sdl/display.h"
#include "platform_test_util.h"

namespace {

using nlohmann::json;
using platform_test::TempDir;

// Each test runs the built program through a shell and judges it by its exit status and by its
// stdout and stderr joined in one string. Input files are written to a temporary folder first, and
// their paths go on the command line in quotes. Results come back as printed text, or as a picture
// or JSON dump that the test reads once the program has ended. Runs share state just where a test
// gives them the same data folder.
struct Outcome {
    // Stays -1 when the command could not be started, which no expected exit code matches.
    int status = -1;
    std::string output;  // stdout and stderr
};

// Single quotes keep the shell from splitting or expanding a path; the text itself must not
// contain a single quote.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// Variable assignments in front of a command apply to that command alone, so the test process
// keeps its own environment.
constexpr const char* kDummyDrivers = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";

// The env text is put before the program as it stands, so it can hold assignments or a whole
// wrapping command. Passing one replaces the dummy drivers rather than adding to them.
Outcome mendery(const std::string& args, const std::string& env = kDummyDrivers) {
    const std::string cmd = env + " " + quote(std::string(MENDERY_BINARY_DIR) + "/mendery") + " " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    // The loop above reads to the end of the output before this waits for the process. The result
    // is a wait status, not an exit code: it has to be unpacked, and a run ended by a signal gives
    // -1.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(Executable, UnknownFlagPrintsUsageAndExits2) {
    // In turn: an unknown flag, a missing value, a value that is no number, a negative seed and a
    // stray argument.
    for (const char* args : {"--bogus", "--frames", "--frames many", "--seed -1", "extra"}) {
        const Outcome r = mendery(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: mendery"), std::string::npos) << args;
    }
    EXPECT_NE(mendery("--bogus").output.find("unknown flag --bogus"), std::string::npos);
    EXPECT_EQ(mendery("--help").status, 0);
    const Outcome v = mendery("--version");
    EXPECT_EQ(v.status, 0);
    // Compares the whole output, so a single extra line on stdout or stderr fails the test.
    EXPECT_EQ(v.output, "mendery " MENDERY_VERSION "\n");
}

TEST(Executable, ValidateNamesFileObjectAndFieldOfADanglingReference) {
    TempDir dir;
    // Canvas has one child, Play, so the button's target Canvas/Menu leads nowhere. The message
    // has to give the full path of the object and the index of the entry in onClick.
    const auto file = dir.write("broken.json", R"({"objects": [
        {"name": "Canvas", "children": [{"name": "Play", "components": [
            {"type": "Button", "onClick": [{"target": "Canvas/Menu", "op": "PlayGame"}]}]}]}]})");
    const Outcome r = mendery("--validate " + quote(file.string()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(file.string() + ": object \"Canvas/Play\": field \"Button.onClick[0].target\": no object at \"Canvas/Menu\""),
              std::string::npos)
        << r.output;

    // The counterpart: a sound file must pass, or a validator that rejects everything would
    // satisfy the checks above.
    const auto good = dir.write("good.json", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
    EXPECT_EQ(mendery("--validate " + quote(good.string())).status, 0);
}

TEST(Executable, ShippedScenesValidate) {
    const Outcome r = mendery("--validate");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Executable, HeadlessScreenshotIsTheDesignSizeAndNotBlank) {
    TempDir dir;
    const auto png = dir / "out.png";
    const Outcome r = mendery("--headless --frames 30 --scene 1 --data-dir " + quote(dir.path().string()) + " --screenshot " + quote(png.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    platform::SurfacePtr s(IMG_Load(png.string().c_str()));
    ASSERT_TRUE(s) << IMG_GetError();
    EXPECT_EQ(s->w, 1920);
    EXPECT_EQ(s->h, 1080);
    // With four bytes to a pixel the rows have no padding, so the pixels can be read as one array
    // of w * h 32-bit values.
    platform::SurfacePtr rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    std::set<std::uint32_t> colours;
    const auto* px = static_cast<const std::uint32_t*>(rgba->pixels);
    // Samples about 21,000 of the 2,073,600 pixels. As 97 does not divide 1920, the sampled
    // columns shift from row to row instead of forming fixed stripes.
    for (int i = 0; i < rgba->w * rgba->h; i += 97) colours.insert(px[i]);
    EXPECT_GT(colours.size(), 50u);  // pictures and text, not a cleared frame
}

TEST(Executable, ScriptRunsAndDumpsAndPreferencesOutliveTheRun) {
    TempDir dir;
    const auto dump1 = dir / "first.json", dump2 = dir / "second.json";
    const auto script = dir.write("play.txt", "pref LevelS1 1\nwait 1   # a second of real time\ndump " + dump1.string() + "\n");
    // Both runs get this same data folder; it is the one thing that carries LevelS1 from the first
    // to the second.
    const std::string data = " --data-dir " + quote((dir / "data").string());
    Outcome r = mendery("--headless --scene 1 --seed 7 --script " + quote(script.string()) + data);
    ASSERT_EQ(r.status, 0) << r.output;
    const json d = json::parse(platform_test::read_file(dump1));
    EXPECT_EQ(d["scene"]["index"], 1);
    EXPECT_EQ(d["scene"]["name"], "1.MainMenu");
    // The tolerance is far below one frame of 1/60 s, so neither loading nor the pref line may add
    // a frame to the clock.
    EXPECT_NEAR(d["time"]["real"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(d["prefs"]["LevelS1"], 1);
    for (const char* key : {"analytics", "ads", "log", "urls"}) EXPECT_TRUE(d[key].is_array()) << key;
    EXPECT_TRUE(d["vibrations"].is_number_integer());

    // This run has no script and sets no preference, so the LevelS1 in its dump can come only from
    // what the first run stored.
    r = mendery("--headless --scene 1 --frames 2 --frame-times --dump " + quote(dump2.string()) + data);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Frames: 2; slowest: #"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" ms (1.MainMenu)"), std::string::npos) << r.output;
    EXPECT_EQ(json::parse(platform_test::read_file(dump2))["prefs"]["LevelS1"], 1);
}

TEST(Executable, ScriptFaultExitsOneWithTheLine) {
    TempDir dir;
    const auto script = dir.write("bad.txt", "wait 0.1\n# comment\ntap NoSuchObject\n");
    const Outcome r = mendery("--headless --scene 1 --data-dir " + quote(dir.path().string()) + " --script " + quote(script.string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(script.string() + ":3: no object named \"NoSuchObject\""), std::string::npos) << r.output;
}

TEST(Executable, NoDisplayWithoutHeadlessExits2WithOneLineNamingHeadless) {
    TempDir dir;
    // No display and no driver asked for: SDL would otherwise run the game in an offscreen window for ever.
    const Outcome r = mendery("--data-dir " + quote(dir.path().string()),
                              "timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy");
    // If the program kept running, timeout would end it after 20 seconds with status 124, so the
    // test fails here instead of hanging.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(Executable, TheTerminalShowsInfoLinesOnlyWhenVerbose) {
    TempDir dir;
    const std::string run = "--headless --scene 1 --frames 5 --cache-dir " + quote((dir / "cache").string()) + " --data-dir " +
                            quote((dir / "data").string());
    const Outcome quiet = mendery(run);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    // stderr is part of the output too, so a normal run must print nothing at all.
    EXPECT_EQ(quiet.output, "");
    const Outcome verbose = mendery(run + " --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("[info] Ads: "), std::string::npos) << verbose.output;
    // The shipped analytics settings name the platform the game runs on, switched off on purpose.
    EXPECT_NE(verbose.output.find("platform \"desktop\" is not enabled"), std::string::npos) << verbose.output;
    // The switched-off platform has to be reported as information, not as a warning.
    EXPECT_EQ(verbose.output.find("[warning]"), std::string::npos) << verbose.output;
}

TEST(Executable, ValidateCountsEveryFileItRead) {
    TempDir dir;
    // Five JSON files are written and four are counted: a, b, c and alone. The build list itself
    // is not a scene, and alone.json counts although nothing includes it.
    dir.write("scenes/build.json", R"({"build": [{"name": "0.A", "file": "a.json"}]})");
    dir.write("scenes/a.json", R"({"objects": [{"include": "parts/b.json"}, {"include": "parts/c.json"}]})");
    dir.write("scenes/parts/b.json", R"({"objects": [{"name": "B"}]})");
    dir.write("scenes/parts/c.json", R"({"objects": [{"name": "C"}]})");
    dir.write("scenes/alone.json", R"({"objects": [{"name": "Alone"}]})");
    std::filesystem::create_directories(dir / "sprites");
    const Outcome r = mendery("--validate --assets " + quote(dir.path().string()));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("4 scene files checked, no faults"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// A game of one level kept in its own folder, placed per entry of its level list as the real game is.
void one_level_game(const TempDir& dir) {
    dir.write("scenes/build.json", R"({"build": [{"name": "0.Game", "file": "game.json"}]})");
    // The chain to follow: build.json names this file, for_each makes one object per entry of
    // levels.json, and the entry's object and scene values fill the braces. The object is thus
    // called Lvl and includes levels/lvl/scene.json.
    dir.write("scenes/game.json", R"({"objects": [{"name": "Levels", "children": [
        {"for_each": "levels.json", "place": {"name": "{object}", "include": "{scene}"}}]}]})");
    dir.write("scenes/levels.json", R"({"entries": [{"number": 1, "name": "lvl", "title": "Lvl", "object": "Lvl", "icon": "lvl/part",
                                                     "scene": "levels/lvl/scene.json", "steps": 1, "last": true}]})");
    // The scene pulls in the controller as a prefab, and its sprite lvl/part is the part.svg in
    // the level's own sprites folder.
    dir.write("levels/lvl/scene.json", R"({"objects": [{"prefab": "levels/lvl/controller.json"},
        {"name": "Part", "components": [{"type": "SpriteRenderer", "sprite": "lvl/part"}]}]})");
    dir.write("levels/lvl/controller.json", R"({"objects": [{"name": "Controller"}]})");
    dir.write("levels/lvl/sprites/part.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
    std::filesystem::create_directories(dir / "sprites");
}

TEST(Executable, ValidateCountsAndChecksTheLevelFolders) {
    TempDir dir;
    one_level_game(dir);
    const Outcome ok = mendery("--validate --assets " + quote(dir.path().string()));
    EXPECT_EQ(ok.status, 0) << ok.output;
    // game.json and levels.json count in the scenes folder, scene.json and controller.json in the
    // level folder; build.json is again left out.
    EXPECT_NE(ok.output.find("4 scene files checked (2 of them in 1 level folder), no faults"), std::string::npos) << ok.output;

    // What the folder passes over, and a folder no level of the list names.
    dir.write("sprites/lvl/part.svg", "<svg/>");
    dir.write("walkthroughs/lvl.txt", "wait 1\n");
    dir.write("levels/stray/scene.json", R"({"objects": [{"name": "Stray"}]})");
    const Outcome bad = mendery("--validate --assets " + quote(dir.path().string()));
    EXPECT_EQ(bad.status, 1) << bad.output;
    // One line per added item, three faults in all. The explicit std::string on the last entry
    // gives the list a single element type, which the loop needs.
    for (const std::string& line : {"levels/lvl/: " + (dir / "sprites/lvl").generic_string() + " is passed over",
                                    "levels/lvl/: " + (dir / "walkthroughs/lvl.txt").generic_string() + " is passed over",
                                    std::string("levels/stray/: no level of levels.json is named \"stray\"")})
        EXPECT_NE(bad.output.find(line), std::string::npos) << line << "\n" << bad.output;
    EXPECT_NE(bad.output.find("3 faults"), std::string::npos) << bad.output;
}

}  // namespace
