// Flags and scripts a careless or hostile caller gives: each is an error with a message and a non-zero
// exit, never a silent success or a run that cannot be stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include "common/levels.h"
#include "reliability_util.h"

namespace {

using namespace reliability_test;

// Starts the game as a separate process with arguments or a script it has to refuse, and checks
// its exit status and a part of its output. The BadCall rows feed one test body, which fills a
// scratch folder, puts its path in place of DIR and runs the game to its end. In the table, status
// 2 goes with a refused flag value and 1 with a script line or an output file that fails. The
// signal tests start the game in the background instead, send SIGTERM while it is busy and time
// its exit.
struct BadCall {
    const char* name;
    std::vector<std::string> args;  // "DIR" is replaced by the scratch folder
    std::string script;             // written to DIR/script.txt when not empty
    int status;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCall; without it a failing case would be printed as raw bytes.
void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

class BadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, EndWithAMessageAndANonZeroExit) {
    TempDir dir;
    dir.write("a-file", "x");
    // Nothing opens the write end, so a plain blocking open for reading would wait for ever: the
    // game has to look at the file's type first.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    if (!GetParam().script.empty()) dir.write("script.txt", GetParam().script);
    std::vector<std::string> args{"--headless"};
    for (std::string a : GetParam().args) {
        // Only the first DIR in an argument is replaced: DIR/script.txt becomes a file in the
        // scratch folder, a bare DIR the folder itself, and /dev/full passes unchanged.
        if (auto at = a.find("DIR"); at != std::string::npos) a.replace(at, 3, dir.path().string());
        args.push_back(a);
    }
    const Outcome r = mendery(args, dir);
    EXPECT_EQ(r.status, GetParam().status) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, BadCalls,
    ::testing::Values(
        BadCall{"EmptyDataDir", {"--data-dir", ""}, "", 2, "--data-dir needs a folder"},
        BadCall{"UnknownRenderer", {"--data-dir", "DIR/data", "--renderer", "gpu"}, "", 2,
                "--renderer needs one of auto, compose, software, accelerated"},
        BadCall{"DataDirIsAFile", {"--data-dir", "DIR/a-file"}, "", 2, "is not a folder that can be used"},
        BadCall{"ScriptIsAFolder", {"--data-dir", "DIR/data", "--script", "DIR"}, "", 2, "is a folder"},
        BadCall{"WaitOfABillionSeconds", {"--data-dir", "DIR/data", "--script", "DIR/script.txt"}, "wait 1e9\n", 1,
                "script.txt:1: usage: wait SECONDS (0 to 3600)"},
        BadCall{"WaitOfInfinity", {"--data-dir", "DIR/data", "--script", "DIR/script.txt"}, "wait 0.1\nwait inf\n", 1,
                "script.txt:2: usage: wait SECONDS"},
        BadCall{"RubForEver", {"--data-dir", "DIR/data", "--script", "DIR/script.txt"}, "rub Canvas 1e308\n", 1,
                "script.txt:1: usage: rub PATH"},
        BadCall{"ScreenshotOnAFullDisk", {"--data-dir", "DIR/data", "--screenshot", "/dev/full"}, "", 1,
                "Cannot write the screenshot /dev/full"},
        BadCall{"DumpOnAFullDisk", {"--data-dir", "DIR/data", "--dump", "/dev/full"}, "", 1, "Cannot write the dump /dev/full"},
        BadCall{"ScriptScreenshotOnAFullDisk", {"--data-dir", "DIR/data", "--script", "DIR/script.txt"},
                "screenshot /dev/full\n", 1, "script.txt:1: cannot write the screenshot /dev/full"},
        BadCall{"RecordOnAFullDisk", {"--data-dir", "DIR/data", "--record", "/dev/full"}, "", 1,
                "mendery: cannot write the recording /dev/full: No space left on device"},
        BadCall{"DataDirInProc", {"--data-dir", "/proc"}, "", 2, "--data-dir /proc is a kernel file system"},
        BadCall{"DataDirInSys", {"--data-dir", "/sys/kernel"}, "", 2, "--data-dir /sys/kernel is a kernel file system"},
        BadCall{"ScriptIsAFifo", {"--data-dir", "DIR/data", "--script", "DIR/fifo"}, "", 2, "fifo is not a file that can be read"},
        BadCall{"UnknownCommandAfterAByteOrderMark", {"--data-dir", "DIR/data", "--script", "DIR/script.txt"},
                "\xEF\xBB\xBFwait 0.1\nbogus\n", 1, "script.txt:2: unknown command \"bogus\""}),
    [](const auto& info) { return std::string(info.param.name); });

// SIGTERM (SDL makes it a quit) ends a script in the middle of a long line, not at its end.
TEST(Signals, TermEndsALongWaitAtOnce) {
    TempDir dir;
    // The dump marks that the script is running, and 3000 seconds is inside the 0 to 3600 that
    // wait accepts, so the signal meets a wait and not a usage error.
    dir.write("script.txt", "dump started.json\nwait 3000\n");
    Game game({"--headless", "--data-dir", (dir / "data").string(), "--script", "script.txt"}, dir.path(), dir / "out.txt");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends on the file, on an early exit of the game or after 60 seconds, so a failed start cannot
    // hang the test.
    while (!fs::exists(dir / "started.json") && game.running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(dir / "started.json")) << read_file(dir / "out.txt");
    game.signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    while (game.running() && std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(game.running()) << "still running 10 s after SIGTERM";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(5));
}

// --validate stops within a second of SIGTERM, between files or inside one.
TEST(Signals, TermEndsAValidateAtOnce) {
    TempDir dir;
    // Every scene of the game, many times over: longer than any signal takes to arrive.
    fs::create_directory_symlink(fs::path(MENDERY_ASSETS_DIR) / "sprites", dir / "sprites");
    fs::create_directory_symlink(platform::AssetPaths::built_in().levels, dir / "levels");
    // Copied, not linked like the two folders above, because the loop below adds files to it and
    // would otherwise write into the real assets.
    fs::copy(fs::path(MENDERY_ASSETS_DIR) / "scenes", dir / "scenes", fs::copy_options::recursive);
    const std::string phone = test_support::level_manifest().find("phone")->scene;
    // 40 files with 10 includes each place the phone scene 400 times. For j = 0 the entry has no
    // comma before it and is named L0; the last is L9.
    for (int i = 0; i < 40; ++i) {
        std::string s = R"({"objects": [)";
        for (int j = 0; j < 10; ++j)
            s += std::string(j ? "," : "") + R"({"name": "L)" + std::to_string(j) + R"(", "include": ")" + phone + R"("})";
        dir.write("scenes/many" + std::to_string(i) + ".json", s + "]}");
    }
    Game game({"--assets", dir.path().string(), "--validate"}, dir.path(), dir / "out.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A check that is already over leaves nothing to interrupt, so the test is skipped and neither
    // passes nor fails.
    if (!game.running()) GTEST_SKIP() << "the check ended before the signal: " << read_file(dir / "out.txt").substr(0, 300);
    game.signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    while (game.running() && std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(game.running()) << "still running 10 s after SIGTERM";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1));
    // The raw wait status tells an exit from a death by signal: the game has to catch SIGTERM and
    // exit with 1 by itself, since the signal's default action would make WIFEXITED false.
    const int st = game.wait();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << read_file(dir / "out.txt").substr(0, 2000);
}

}  // namespace
