// What the analytics wrapper sends for each report, and the SDK's durable queue across runs.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ads_world.h"
#include "engine/store/commit_hook.h"
#include "sdk/analytics/event_queue.h"
#include "sdk/sdk.h"

using namespace ads_test;
namespace fs = std::filesystem;

namespace {

// The SDK calls a report made, as one line of JSON each (stamps removed), after the wrapper's start-up.
std::vector<std::string> sent(game::GameType type, const std::function<void(game::ByteBrewAnalytics&)>& report) {
    engine::World w;
    auto& a = w.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
    a.gameType = type;
    w.step(kFrame);
    // The step above lets the wrapper log its start-up calls. Counting them here means that only
    // entries added by the report are returned.
    const std::size_t skip = sdk::Analytics::of(w).log().size();
    report(a);
    std::vector<std::string> out;
    const auto& log = sdk::Analytics::of(w).log();
    for (std::size_t i = skip; i < log.size(); ++i) {
        // A copy, because the log is const and the stamps must go. The JSON type keeps insertion
        // order, so the dumped line has its keys in the order in which the SDK wrote them, and
        // comparing strings checks that order too.
        auto e = log[i];
        e.erase("session");
        e.erase("time");
        out.push_back(e.dump());
    }
    return out;
}

// A folder for one test, removed with its contents at the end of the scope. Declare it before the
// world that uses it: locals are destroyed in reverse order, so the world can still write its last
// events before the folder goes.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& name) {
        path = fs::temp_directory_path() / ("mendery-analytics-" + name + "-" + std::to_string(::getpid()));
        // Process ids are reused, so a run that died early may have left a folder of this name.
        // Its old rows would spoil the counts.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

// The game type picks one word, "Level" for 3D and "Scene" for 2D, used in both the progression
// and the custom event. With one argument that word is the environment and the level is the stage.
// With two, the mode becomes the environment, the word moves to the stage, the level goes to the
// value, and the custom event gains a Mode. For example, LevelFailed("Hard", "Level2") in 2D gives
// environment Hard, stage Scene, value Level2.
TEST(AnalyticsEvents, Formats) {
    using game::GameType;
    using A = game::ByteBrewAnalytics;
    struct Row {
        const char* name;
        GameType type;
        std::function<void(A&)> report;
        // The calls in the order they must be made. The whole list is compared, so an extra,
        // missing or swapped call fails the row.
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"level chosen, 3D", GameType::Game3D, [](A& a) { a.LevelStarted("Level_3"); },
         {R"({"call":"ProgressionEvent","status":"Started","environment":"Level","stage":"Level_3"})",
          R"({"call":"CustomEvent","name":"Level","params":{"Number":"Level_3","Status":"Started"}})"}},
        {"level completed, 3D", GameType::Game3D, [](A& a) { a.LevelCompleted("Level3"); },
         {R"({"call":"ProgressionEvent","status":"Completed","environment":"Level","stage":"Level3"})",
          R"({"call":"CustomEvent","name":"Level","params":{"Number":"Level3","Status":"Completed"}})"}},
        {"level chosen, 2D", GameType::Game2D, [](A& a) { a.LevelStarted("Level_1"); },
         {R"({"call":"ProgressionEvent","status":"Started","environment":"Scene","stage":"Level_1"})",
          R"({"call":"CustomEvent","name":"Scene","params":{"Number":"Level_1","Status":"Started"}})"}},
        {"failed, long form", GameType::Game2D, [](A& a) { a.LevelFailed("Hard", "Level2"); },
         {R"({"call":"ProgressionEvent","status":"Failed","environment":"Hard","stage":"Scene","value":"Level2"})",
          R"({"call":"CustomEvent","name":"Scene","params":{"Mode":"Hard","Number":"Level2","Status":"Failed"}})"}},
        {"started, long form", GameType::Game3D, [](A& a) { a.LevelStarted("Zen", "Level_9"); },
         {R"({"call":"ProgressionEvent","status":"Started","environment":"Zen","stage":"Level","value":"Level_9"})",
          R"({"call":"CustomEvent","name":"Level","params":{"Mode":"Zen","Number":"Level_9","Status":"Started"}})"}},
        {"restarted: no progression", GameType::Game2D, [](A& a) { a.LevelRestarted("Level4"); },
         {R"({"call":"CustomEvent","name":"Scene","params":{"Number":"Level4","Status":"Restarted"}})"}},
        {"restarted, long form", GameType::Game2D, [](A& a) { a.LevelRestarted("Zen", "Level4"); },
         {R"({"call":"CustomEvent","name":"Scene","params":{"Mode":"Zen","Number":"Level4","Status":"Restarted"}})"}},
        {"play", GameType::Game2D, [](A& a) { a.PlayBtnPress(); }, {R"({"call":"CustomEvent","name":"PlayBtnPressed"})"}},
        {"rate", GameType::Game2D, [](A& a) { a.Rateus(); }, {R"({"call":"CustomEvent","name":"RateUsBtnPressed"})"}},
        {"rate with an empty scene", GameType::Game2D, [](A& a) { a.RateUs(""); },
         {R"({"call":"CustomEvent","name":"_RateUsBtnPressed"})"}},
        {"quit", GameType::Game2D, [](A& a) { a.ApplicationQuit("Menu"); }, {R"({"call":"CustomEvent","name":"Menu_GameQuit"})"}},
        {"app-open", GameType::Game2D, [](A& a) { a.ApplovinOpenApShown(); },
         {R"({"call":"CustomEvent","name":"Applovin_OpenApp_Displayed"})"}},
        {"admob interstitial with unit", GameType::Game2D, [](A& a) { a.AdmobIntersititalShown("Home", "u1"); },
         {R"({"call":"AdEvent","type":"Interstitial","location":"Home","ad_id":"u1","provider":"Admob"})"}},
        {"applovin rewarded", GameType::Game2D, [](A& a) { a.ApplovinRewardedShown("Skip"); },
         {R"({"call":"AdEvent","type":"Reward","location":"Skip","ad_id":"0","provider":"Applovin"})"}},
        {"purchase", GameType::Game2D, [](A& a) { a.IAPTrackingEvent(); },
         {R"({"call":"IapEvent","store":"Apple App Store","currency":"USD","amount":5.99,"item":"currencyPack01","category":"Currencies"})"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own world inside the helper, so no report can see the log of another.
        EXPECT_EQ(sent(r.type, r.report), r.expected);
    }
}

TEST(AnalyticsEvents, SecondWrapperFromAReloadDestroysItself) {
    engine::World w;
    auto scene = [](std::string n) {
        return code_scene(n, [](engine::World& x) {
                                    x.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>().gameType =
                                        game::GameType::Game3D;
                                });
    };
    w.set_build_list({scene("A"), scene("B")});
    w.load_scene_now(0);
    w.step(kFrame);
    // The address is kept to show later that this very object survived the load, and not merely
    // that some wrapper exists.
    auto* first = game::ByteBrewAnalytics::instance.get();
    w.load_scene(1);
    w.step(kFrame);
    // The checks come two frames after the request, so by then both the scene change and the
    // removal of the second scene's wrapper must be finished.
    w.step(kFrame);
    EXPECT_EQ(game::ByteBrewAnalytics::instance.get(), first);
    EXPECT_EQ(w.find_components<game::ByteBrewAnalytics>().size(), 1u);
    first->LevelCompleted("Level1");
    EXPECT_EQ(entries(sdk::Analytics::of(w).log(), "call", "ProgressionEvent").size(), 1u);
}

TEST(AnalyticsQueue, SurvivesARestartOldestFirst) {
    // Two worlds, one after the other on the same folder, stand for two runs of the game. No frame
    // is stepped after the last reports of either run, so those events reach the file only if the
    // world writes them out as it is destroyed. The inner braces make that happen before the next
    // run starts and before the queue is printed.
    TempDir dir("restart");
    {
        engine::World w;
        sdk::install(w, {dir.path, {}});
        auto& a = w.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
        w.step(kFrame);
        a.LevelStarted("Level_1");
        a.LevelCompleted("Level1");
    }
    {
        engine::World w;
        sdk::install(w, {dir.path, {}});
        auto& a = w.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
        w.step(kFrame);
        a.PlayBtnPress();
    }
    std::ostringstream out, err;
    ASSERT_EQ(sdk::print_analytics_queue(dir.path, out, err), 0) << err.str();
    std::vector<nlohmann::json> rows;
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) rows.push_back(nlohmann::json::parse(l));
    // Run 1: start-up, two progression reports with their custom events; run 2: start-up and play.
    ASSERT_EQ(rows.size(), 7u);
    // Row 0 is the start-up of run 1, rows 1 and 2 come from LevelStarted, 3 and 4 from
    // LevelCompleted, row 5 is the start-up of run 2 and row 6 the play button.
    EXPECT_EQ(rows[1]["stage"], "Level_1");
    EXPECT_EQ(rows[3]["stage"], "Level1");
    // The last row of run 1 and the first of run 2: the session number must go on from what the
    // first run left on disk instead of starting at 1 again.
    EXPECT_EQ(rows[4]["session"], 1);
    EXPECT_EQ(rows[5]["session"], 2);
    EXPECT_EQ(rows[6]["name"], "PlayBtnPressed");
}

// The browser copies its data folder out after each commit: every frame that wrote queued calls is heard,
// a frame with nothing to write is not, and what was heard is on disk.
TEST(AnalyticsQueue, EveryCommitOfQueuedCallsIsHeard) {
    TempDir dir("hook");
    int commits = 0;
    engine::set_commit_hook([&] { ++commits; });
    // The hook is not tied to a world and holds a reference to the local counter, so it must be
    // taken off however the test ends, a failed ASSERT included. The world is declared after this
    // guard and so is destroyed first: a commit made during its shutdown still finds a live
    // counter.
    struct Unhook {
        ~Unhook() { engine::set_commit_hook(nullptr); }
    } unhook;
    engine::World w;
    sdk::install(w, {dir.path, {}});
    auto& a = w.create_object("ByteBrewAnalytics").add_component<game::ByteBrewAnalytics>();
    w.step(kFrame);
    // Start-up may commit more than once, so only a lower bound is checked and the later counts
    // are relative to this one.
    const int after_start = commits;
    EXPECT_GE(after_start, 1) << "the start-up report was written unheard";
    w.step(kFrame);
    EXPECT_EQ(commits, after_start) << "a frame with nothing queued was reported as a commit";
    a.PlayBtnPress();
    w.step(kFrame);
    EXPECT_EQ(commits, after_start + 1);

    // The world is still alive here, so the event can only have come from the frame's commit and
    // not from a write at shutdown.
    std::ostringstream out, err;
    ASSERT_EQ(sdk::print_analytics_queue(dir.path, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("PlayBtnPressed"), std::string::npos);
}

TEST(AnalyticsQueue, AFileThatIsNotAQueueIsSetAsideNotOverwritten) {
    TempDir dir("corrupt");
    const fs::path file = dir.path / "analytics.db";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // SDK opens the file.
    std::ofstream(file) << "this is not a database, but it is somebody's data";
    engine::LogCapture logs;
    {
        engine::World w;
        sdk::install(w, {dir.path, {}});
        // No frame follows, so the event is written when the world goes out of scope. The checks
        // below need that to have happened.
        sdk::Analytics::of(w).custom_event("PlayBtnPressed");
    }
    EXPECT_TRUE(logs.contains(file.string() + ": not a readable analytics queue"));
    std::ifstream aside(file.string() + ".bad-1");
    std::string kept((std::istreambuf_iterator<char>(aside)), {});
    // The old content must be moved byte for byte under the new name.
    EXPECT_EQ(kept, "this is not a database, but it is somebody's data");
    std::ostringstream out, err;
    EXPECT_EQ(sdk::print_analytics_queue(dir.path, out, err), 0);
    // Setting the file aside is not enough: a fresh queue must take its place in the same run and
    // keep the event.
    EXPECT_NE(out.str().find("PlayBtnPressed"), std::string::npos);
}

TEST(AnalyticsSettings, KeysAreNeverLoggedAndAMissingKeyKeepsTheSdkDown) {
    TempDir dir("settings");
    std::ofstream(dir.path / "analytics.json")
        << R"({"platform":"android","platforms":{"android":{"enabled":true,"game_id":"GAME-ID-123","sdk_key":""}}})";
    // Capturing starts before the install, so lines logged while the settings are read are
    // searched as well.
    engine::LogCapture logs;
    engine::World w;
    sdk::Analytics::install(w, {dir.path, {}});
    auto& sdk = sdk::Analytics::of(w);
    sdk.initialize();
    EXPECT_FALSE(sdk.is_initialized());
    EXPECT_TRUE(logs.contains("needs a game_id and an sdk_key"));
    // The warning may name the fields it needs, but must not quote the id that the file does
    // contain.
    EXPECT_EQ(logs.count("GAME-ID-123"), 0);
    std::ostringstream out, err;
    // Only the printed text matters here, so the exit code is not looked at. The id must not leak
    // into the queue either.
    sdk::print_analytics_queue(dir.path, out, err);
    EXPECT_EQ(out.str().find("GAME-ID-123"), std::string::npos);
}

// The settings name the platform the game runs on unless they say otherwise; a platform switched off there
// is a choice (an info line), a broken one a fault (a warning).
TEST(AnalyticsSettings, ThePlatformIsTheOneTheGameRunsOnAndSwitchedOffIsNoWarning) {
    struct Row {
        const char* settings;
        const char* platform;
        engine::LogLevel level;
        const char* line;
    };
    // The first and third rows name no platform and so fall back to the running one. The second
    // and fourth name their own, and the load keeps even a name it does not know; that one is
    // reported only as a warning in the log.
    const Row rows[] = {
        {R"({"platforms":{"desktop":{"enabled":false}}})", "desktop", engine::LogLevel::Info, "platform \"desktop\" is not enabled"},
        {R"({"platform":"android","platforms":{"android":{"enabled":false}}})", "android", engine::LogLevel::Info,
         "platform \"android\" is not enabled"},
        {R"({"platforms":{"desktop":{"enabled":true,"game_id":"g"}}})", "desktop", engine::LogLevel::Warning, "needs a game_id"},
        {R"({"platform":"amiga"})", "amiga", engine::LogLevel::Warning, "unknown platform \"amiga\""},
    };
    // The rows that leave the platform out depend on this name, so it is checked first. On a build
    // that reports another platform, this line explains why those rows fail.
    EXPECT_STREQ(sdk::AnalyticsSettings::running_platform(), "desktop");
    for (const Row& r : rows) {
        // Created anew on each pass and removed at its end, so a row never reads the settings of
        // the one before it.
        TempDir dir("platform");
        std::ofstream(dir.path / "analytics.json") << r.settings;
        engine::LogCapture logs;
        engine::World w;
        sdk::Analytics::install(w, {dir.path, {}});
        EXPECT_EQ(sdk::AnalyticsSettings::load({dir.path, {}}).platform, r.platform) << r.settings;
        sdk::Analytics::of(w).initialize();
        // Each line holding the expected text must have the expected level. Without this flag a
        // run that logged no such line would pass, since the loop would have checked nothing.
        bool found = false;
        for (const auto& l : logs.lines())
            if (l.text.find(r.line) != std::string::npos) {
                found = true;
                EXPECT_EQ(l.level, r.level) << r.settings;
            }
        EXPECT_TRUE(found) << r.settings;
    }
}

namespace {

// Counts the rows by reading the file itself, so events still waiting in the world's memory are
// not included. EXPECT is used because an ASSERT returns without a value and cannot stand in a
// function that returns one; after a failed read the test is marked as failed and goes on with the
// lines it got.
std::size_t queued_rows(const fs::path& data_dir) {
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(sdk::read_queue(data_dir / sdk::kAnalyticsQueueFile, lines, error)) << error;
    return lines.size();
}

}  // namespace

// A frame's events are on disk when the frame ends, in one commit, without waiting for the run to end.
TEST(AnalyticsQueue, AFramesEventsReachTheFileBeforeTheNextFrame) {
    TempDir dir("frame");
    engine::World w;
    sdk::install(w, {dir.path, {}});
    w.step(kFrame);
    // Start-up may queue rows of its own, so the test compares with this count and not with zero.
    const std::size_t before = queued_rows(dir.path);
    for (int i = 0; i < 3; ++i) sdk::Analytics::of(w).custom_event("Tap" + std::to_string(i));
    // The three calls have only been queued so far. The write belongs to the frame, which the next
    // step runs.
    EXPECT_EQ(queued_rows(dir.path), before);
    w.step(kFrame);
    EXPECT_EQ(queued_rows(dir.path), before + 3);
}

// While another connection holds the file's write lock every commit fails; the events wait in memory and
// all of them are written once the file takes writes again.
TEST(AnalyticsQueue, EventsThatCannotBeWrittenWaitForTheNextCommit) {
    TempDir dir("locked");
    engine::World w;
    sdk::install(w, {dir.path, {}});
    w.step(kFrame);
    const std::size_t before = queued_rows(dir.path);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / sdk::kAnalyticsQueueFile).c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write
    // statement, and the SDK's commits would still succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::LogCapture logs;
    sdk::Analytics::of(w).custom_event("First");
    w.step(kFrame);
    sdk::Analytics::of(w).custom_event("Second");
    w.step(kFrame);
    // Two frames failed to write, yet the message appears once: a lasting failure must not fill
    // the log with a line per frame.
    EXPECT_EQ(logs.count("analytics events not written yet"), 1);
    // This transaction changed nothing, so rolling it back only releases the lock. It has to come
    // before the next step, whose commit is the one expected to succeed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    w.step(kFrame);
    // Both events arrive, the one from the first failed frame as well as the one from the second,
    // and neither is written twice.
    EXPECT_EQ(queued_rows(dir.path), before + 2);
}

// A damaged queue goes aside together with its write-ahead log, where the latest events live; a stale log
// left beside the fresh queue would be played into it.
TEST(AnalyticsQueue, ABrokenQueueIsSetAsideWithItsLog) {
    TempDir dir("wal");
    const fs::path file = dir.path / sdk::kAnalyticsQueueFile;
    std::ofstream(file) << "not a database";
    // SQLite looks for a database's write-ahead log under the database's own name with "-wal"
    // added, so this file would be taken for the log of whatever database stands at that path.
    std::ofstream(file.string() + "-wal") << "the log of that file";
    {
        engine::World w;
        sdk::install(w, {dir.path, {}});
        sdk::Analytics::of(w).custom_event("PlayBtnPressed");
        w.step(kFrame);
    }
    // A file that does not exist reads as an empty string, so a missing copy shows up as a failed
    // comparison.
    auto text = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_EQ(text(file.string() + ".bad-1"), "not a database");
    // The number comes before "-wal", so the pair still fits SQLite's naming and the log stays
    // next to the database it belongs to.
    EXPECT_EQ(text(file.string() + ".bad-1-wal"), "the log of that file");
    std::ostringstream out, err;
    EXPECT_EQ(sdk::print_analytics_queue(dir.path, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("PlayBtnPressed"), std::string::npos);
}
