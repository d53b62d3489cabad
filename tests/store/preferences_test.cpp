/*
 * Checks the preference store against real SQLite files: what a save makes durable, what stays
 * pending, and what opening does with a file that is damaged, out of reach or already in use. The
 * file tests work in a folder from the fixture, change the store through one handle, drop it, then
 * open the file again to see what was written. Dropping comes first because a second open of a
 * held store waits and then cannot save. Where a test needs a kill or fewer rights it forks, and
 * the child reports through shared memory or a pipe.
 */
#include "engine/store/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/store/commit_hook.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Preferences;

namespace {

using Map = std::map<std::string, int>;

// A folder gives a fixed text, so the before-and-after comparisons also work where a directory
// stands in the store's place. A file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& p) {
    if (fs::is_directory(p)) return "(a folder)";
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Returns void because ASSERT_* needs it; a failed assertion leaves this helper, not the test that
// called it.
void sql(const fs::path& p, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The order is whatever the directory iterator gives, and a missing `dir` throws.
std::vector<fs::path> set_aside_files(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    return out;
}

// `+=` appends without a separator, so "prefs.db" with "-wal" becomes "prefs.db-wal", where `/`
// would make a child path.
fs::path with_suffix_for_test(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

int error_lines(const LogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == LogLevel::Error;
    return n;
}

std::string joined(const LogCapture& log) {
    std::string out;
    for (const auto& l : log.lines()) out += l.text + "\n";
    return out;
}

class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's name holds a '/': one folder of its own, not a folder left behind per case.
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps test programs running side by side apart, and the test name keeps
        // the tests of one program apart.
        root = fs::temp_directory_path() / ("mendery-store-" + std::to_string(getpid()) + "-" + name);
        // Clears what an earlier process with the same id may have left; a missing folder is no
        // error.
        fs::remove_all(root);
        dir = root / "nested" / "data";  // open() makes the folders
        file = dir / "prefs.db";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, dir, file;
};

TEST_F(PreferencesFile, SavedValuesSurviveRestart) {
    // Keys are outside input: quotes and SQL must come back as plain text.
    const Map values{{"MusicOn", 1},
                     {"", 5},
                     {"x'); DROP TABLE preferences;--", 2},
                     {"Level \"7\" é", -3},
                     {"min", INT_MIN},
                     {"max", INT_MAX}};
    {
        auto prefs = Preferences::open(file);
        EXPECT_EQ(prefs->path(), file);
        for (const auto& [k, v] : values) prefs->set_int(k, v);
        // Set and deleted before the same save, so the key must leave no trace in the file.
        prefs->set_int("gone", 9);
        prefs->delete_key("gone");
        ASSERT_TRUE(prefs->save());
        // The second save must replace rows that the first one wrote: "MusicOn" goes from 1 to 0
        // and "min" from INT_MIN to 1.
        prefs->set_int("MusicOn", 0);
        prefs->set_int("min", 1);
        ASSERT_TRUE(prefs->save());
    }
    Map expected = values;
    expected["MusicOn"] = 0;
    expected["min"] = 1;
    // Starts only now, so the error count covers the reopening alone.
    LogCapture log;
    auto reopened = Preferences::open(file);
    EXPECT_EQ(reopened->all(), expected);
    EXPECT_FALSE(reopened->has_key("gone"));
    EXPECT_EQ(error_lines(log), 0);
}

TEST_F(PreferencesFile, UnsavedWritesAreLost) {
    {
        auto prefs = Preferences::open(file);
        prefs->set_int("a", 1);
        prefs->set_int("b", 2);
        ASSERT_TRUE(prefs->save());
        prefs->set_int("a", 10);
        prefs->set_int("c", 3);
        prefs->delete_key("b");
        // The pending delete_all must be lost like the sets around it; if it reached the file, "a"
        // and "b" would be gone.
        prefs->delete_all();
        prefs->set_int("d", 4);
    }  // dropped without save
    EXPECT_EQ(Preferences::open(file)->all(), (Map{{"a", 1}, {"b", 2}}));
}

TEST_F(PreferencesFile, DeleteAllCommitsWithTheWritesAfterIt) {
    {
        auto prefs = Preferences::open(file);
        for (const char* k : {"a", "b", "c"}) prefs->set_int(k, 1);
        ASSERT_TRUE(prefs->save());
        // The saved keys are a, b and c, each 1. After the next save "a" and "c" must be gone, "b"
        // must hold 7 rather than 1, and "d" must be new.
        prefs->delete_all();
        prefs->set_int("b", 7);
        prefs->set_int("d", 8);
        ASSERT_TRUE(prefs->save());
    }
    EXPECT_EQ(Preferences::open(file)->all(), (Map{{"b", 7}, {"d", 8}}));
    {
        auto prefs = Preferences::open(file);
        // A delete_all with no set after it still counts as something to save.
        prefs->delete_all();
        ASSERT_TRUE(prefs->save());
    }
    EXPECT_TRUE(Preferences::open(file)->all().empty());
}

TEST(Preferences, ReadsSeePendingWrites) {
    auto prefs = Preferences::in_memory();
    EXPECT_TRUE(prefs->path().empty());
    EXPECT_EQ(prefs->get_int("a"), 0);
    EXPECT_EQ(prefs->get_int("a", 42), 42);
    EXPECT_FALSE(prefs->has_key("a"));

    prefs->set_int("a", 1);
    prefs->set_int("b", 2);
    EXPECT_TRUE(prefs->has_key("a"));
    EXPECT_EQ(prefs->get_int("a", 42), 1);
    prefs->delete_key("a");
    EXPECT_EQ(prefs->get_int("a", 42), 42);
    prefs->delete_key("never-there");
    EXPECT_EQ(prefs->all(), (Map{{"b", 2}}));

    EXPECT_TRUE(prefs->save());
    // The saved "b" must vanish from reads at once, before any save, while "c", set after the
    // delete, must stay visible.
    prefs->delete_all();
    EXPECT_FALSE(prefs->has_key("b"));
    prefs->set_int("c", 3);
    EXPECT_EQ(prefs->all(), (Map{{"c", 3}}));
    EXPECT_TRUE(prefs->save());
    EXPECT_EQ(prefs->all(), (Map{{"c", 3}}));
}

// Another process holding the write lock makes save() fail; the writes wait for the next save.
TEST_F(PreferencesFile, FailedSaveKeepsPendingWrites) {
    auto prefs = Preferences::open(file);
    prefs->set_int("a", 1);
    ASSERT_TRUE(prefs->save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    // A second connection plays the other process. BEGIN IMMEDIATE takes the write lock right away
    // instead of at the first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    prefs->set_int("a", 2);
    prefs->set_int("b", 3);
    {
        LogCapture log;
        EXPECT_FALSE(prefs->save());
        EXPECT_EQ(error_lines(log), 1);
        EXPECT_TRUE(log.contains(file.string()));
    }
    // Reads go on showing the unsaved values, and the retry below needs no new set_int to write
    // them.
    EXPECT_EQ(prefs->all(), (Map{{"a", 2}, {"b", 3}}));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(prefs->save());
    // Closes the store so that the next open reads the file with no other handle on it.
    prefs.reset();
    EXPECT_EQ(Preferences::open(file)->all(), (Map{{"a", 2}, {"b", 3}}));
}

// The browser copies its data folder out after each commit: it hears of every save that reached the file,
// and of nothing else.
TEST_F(PreferencesFile, CommitHookHearsOnlySavesThatReachedTheFile) {
    int commits = 0;
    engine::set_commit_hook([&] { ++commits; });
    // Takes the hook away even when an ASSERT returns early; otherwise later tests would call a
    // lambda that refers to a dead `commits`. Declared after `commits`, it is destroyed before it.
    struct Unhook {
        ~Unhook() { engine::set_commit_hook(nullptr); }
    } unhook;

    auto prefs = Preferences::open(file);
    EXPECT_TRUE(prefs->save());
    EXPECT_EQ(commits, 0) << "nothing was pending";
    prefs->set_int("a", 1);
    ASSERT_TRUE(prefs->save());
    EXPECT_EQ(commits, 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs->set_int("a", 2);
    {
        LogCapture log;
        EXPECT_FALSE(prefs->save());
    }
    EXPECT_EQ(commits, 1) << "a failed save was reported as committed";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The retry writes the value that the failed save kept, so the count goes from 1 to 2, not to
    // 3.
    EXPECT_TRUE(prefs->save());
    EXPECT_EQ(commits, 2);
}

// A child saves in a tight loop (every other save a delete_all followed by sets) and is killed at a
// random moment. The file must then hold exactly one saved state: every key at the same counter, no
// older than the last save the child saw complete.
TEST_F(PreferencesFile, KillDuringSavesLeavesOneSavedState) {
    constexpr int kKeys = 20;
    constexpr int kRuns = 6;
    std::random_device rd;
    const unsigned seed = rd();
    std::mt19937 rng(seed);
    // Prints the seed with any failure, so that the same delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));

    // Ordinary memory is copied at fork, so the parent would never see the child's counter move. A
    // shared anonymous mapping stays common to both.
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* committed = new (shared) std::atomic<int>(0);

    for (int run = 0; run < kRuns; ++run) {
        fs::remove_all(root);
        // Without the reset, the wait below would pass on the previous run's count, before this
        // child has saved anything.
        committed->store(0);
        const int delay_us = std::uniform_int_distribution<int>(0, 40'000)(rng);
        SCOPED_TRACE("run " + std::to_string(run) + ", kill after " + std::to_string(delay_us) + " us");

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto prefs = Preferences::open(file);
            for (int n = 1;; ++n) {
                // On even rounds the delete and the 20 sets must land in one commit; a kill
                // between two separate ones would leave fewer than 20 keys.
                if (n % 2 == 0) prefs->delete_all();
                for (int k = 0; k < kKeys; ++k) prefs->set_int("key" + std::to_string(k), n);
                // _exit keeps the child out of the test framework and the fixture's clean-up. The
                // parent sees an exit instead of a signal and fails the run.
                if (!prefs->save()) _exit(2);
                // Stored only after save() has returned, so the counter can lag behind the file
                // but never lead it.
                committed->store(n);
            }
        }
        while (committed->load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The first save is complete by now, so the file must hold all the keys however short this
        // delay is.
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
        // Read after waitpid, when the child can no longer change it.
        const int last_seen = committed->load();

        LogCapture log;
        auto values = Preferences::open(file)->all();
        EXPECT_EQ(error_lines(log), 0);
        EXPECT_TRUE(set_aside_files(dir).empty());
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kKeys));
        const int counter = values.begin()->second;
        for (const auto& [k, v] : values) EXPECT_EQ(v, counter) << k;
        // The kill may fall between a commit and the store that reports it: with save 8 in the
        // file and 7 in shared memory, 8 == 7 + 1 is right. A 6 would mean a lost save, a 9 an
        // impossible one.
        EXPECT_TRUE(counter == last_seen || counter == last_seen + 1) << counter << " vs " << last_seen;
    }
    munmap(shared, sizeof(std::atomic<int>));
}

// One way to spoil a store: `make` puts the bad file at the given path, where nothing may exist
// yet, and `name` becomes part of the test's name, so it has to be letters and digits.
struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

class CorruptStore : public PreferencesFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(CorruptStore, IsSetAsideAndReplacedByDefaults) {
    fs::create_directories(dir);
    GetParam().make(file);
    const std::string original = read_bytes(file);

    LogCapture log;
    auto prefs = Preferences::open(file);
    EXPECT_EQ(prefs->get_int("a", 7), 7);
    EXPECT_TRUE(prefs->all().empty());

    auto aside = set_aside_files(dir);
    ASSERT_EQ(aside.size(), 1u);
    // The damaged content must survive byte for byte. For the "Directory" case both sides are the
    // fixed folder text, so only the kind of entry is compared.
    EXPECT_EQ(read_bytes(aside[0]), original);
    ASSERT_EQ(error_lines(log), 1) << joined(log);
    EXPECT_TRUE(log.contains(file.string())) << joined(log);
    EXPECT_TRUE(log.contains(aside[0].string())) << joined(log);

    // The fresh file is a working store.
    prefs->set_int("a", 1);
    ASSERT_TRUE(prefs->save());
    prefs.reset();
    EXPECT_EQ(Preferences::open(file)->all(), (Map{{"a", 1}}));
    // The capture has run since the first open, so the count staying at 1 shows that saving and
    // reopening the fresh store logged no error.
    EXPECT_EQ(error_lines(log), 1);

    // Broken again within the same second: a second name, the first copy untouched.
    fs::remove(file);
    GetParam().make(file);
    // The returned handle is dropped at once; opening alone must move the bad file away.
    Preferences::open(file);
    EXPECT_EQ(set_aside_files(dir).size(), 2u);
    EXPECT_EQ(read_bytes(aside[0]), original);
}

// The handle closes on return, so the caller can cut the file with no connection open on it.
void make_valid_store(const fs::path& p, int keys) {
    auto prefs = Preferences::open(p);
    for (int i = 0; i < keys; ++i) prefs->set_int("a fairly long key name to fill pages " + std::to_string(i), i);
    ASSERT_TRUE(prefs->save());
}

INSTANTIATE_TEST_SUITE_P(
    Preferences, CorruptStore,
    ::testing::Values(
        BadFile{"RandomBytes",
                [](const fs::path& p) {
                    // A fixed seed gives the same 8192 bytes on every run.
                    std::mt19937 rng(1);
                    std::string bytes(8192, '\0');
                    for (auto& c : bytes) c = static_cast<char>(rng());
                    write_bytes(p, bytes);
                }},
        BadFile{"WrongTable", [](const fs::path& p) { sql(p, "CREATE TABLE scores(name TEXT, points REAL)"); }},
        BadFile{"WrongColumns",
                [](const fs::path& p) { sql(p, "CREATE TABLE preferences(key TEXT, value TEXT, extra BLOB)"); }},
        BadFile{"Truncated",
                [](const fs::path& p) {
                    // The key texts alone take over 2000 * 37 = 74,000 bytes, so the file spans
                    // many pages. Cutting it in half keeps the start of the file and loses pages
                    // that it still refers to.
                    make_valid_store(p, 2000);
                    fs::resize_file(p, fs::file_size(p) / 2);
                }},
        BadFile{"Directory", [](const fs::path& p) { fs::create_directory(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Preferences, DefaultDataDirFollowsXdg) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/mendery"},
        {nullptr, "/home/p", "/home/p/.local/share/mendery"},
        {"relative/dir", "/home/p", "/home/p/.local/share/mendery"},  // XDG says ignore relative paths
    };
    // Copies the value, since a later setenv may invalidate the pointer from getenv. nullopt keeps
    // "unset" apart from "set but empty".
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto old_xdg = saved("XDG_DATA_HOME"), old_home = saved("HOME");
    for (const auto& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT rather than ASSERT: a failed case must not return before the environment is
        // restored below.
        EXPECT_EQ(engine::default_data_dir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) setenv(name, v->c_str(), 1);
        else unsetenv(name);
    };
    restore("XDG_DATA_HOME", old_xdg);
    restore("HOME", old_home);
}

}  // namespace

namespace {

// Runs `check` in a child process, as an ordinary user when the tests run as root (root reads any file
// and writes into any folder). `check` returns what went wrong, or an empty string.
std::string in_child_as_user(const std::function<std::string()>& check) {
    // The answer travels as text through a pipe because a failed EXPECT in the child would be
    // recorded only in the child's copy of the test framework. "ok" stands for an empty answer on
    // the way and is turned back at the end.
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) result = "cannot drop root";
        if (result.empty()) result = check();
        if (result.empty()) result = "ok";
        const ssize_t n = write(fds[1], result.data(), result.size());
        _exit(n == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The read loop ends only when no write end is open, so the parent has to close its own copy.
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the reading; a child blocked on a full pipe would otherwise never exit.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child died: " + out;
    return out == "ok" ? std::string() : out;
}

// A store that holds progress, as the game leaves it on disk.
void make_progress(const fs::path& file) {
    auto prefs = Preferences::open(file);
    prefs->set_int("LevelS1", 1);
    prefs->set_int("CompleteLevels", 1);
    ASSERT_TRUE(prefs->save());
}

// Opens a store that must be refused but kept, and returns every broken expectation as one text,
// empty when all hold, so that it also works inside in_child_as_user. `cause` must appear in
// problem(), and `readable` is what all() must still give.
std::string expect_left_alone(const fs::path& file, const std::string& cause, const Map& readable) {
    const fs::path dir = file.parent_path();
    const std::string before = read_bytes(file);
    LogCapture log;
    auto prefs = Preferences::open(file);
    std::string wrong;
    if (prefs->can_save()) wrong += "the store says it can save; ";
    if (prefs->problem().find(file.string()) == std::string::npos || prefs->problem().find(cause) == std::string::npos)
        wrong += "the problem \"" + prefs->problem() + "\" does not name the file and \"" + cause + "\"; ";
    if (!log.contains(file.string())) wrong += "no error names the file; ";
    if (prefs->all() != readable) wrong += "the values read are not the ones expected; ";
    // Gives save() something to write, since a save with nothing pending succeeds without touching
    // the file.
    prefs->set_int("LevelS2", 1);
    if (prefs->save()) wrong += "save() reported success; ";
    // Closes the store before the file is compared, so that anything written on closing would show
    // too.
    prefs.reset();
    std::error_code ec;
    if (!set_aside_files(dir).empty()) wrong += "the file was set aside; ";
    if (read_bytes(file) != before) wrong += "the file changed; ";
    return wrong;
}

}  // namespace

// A store that cannot be opened for now is not a broken one: it stays where it is, untouched, the session
// runs without saving, and once the condition passes the progress is all there.
TEST_F(PreferencesFile, AStoreOutOfReachForNowIsLeftUntouched) {
    make_progress(file);
    const Map progress{{"CompleteLevels", 1}, {"LevelS1", 1}};

    // Behind a link to a drive that is not mounted.
    {
        const fs::path drive = root / "drive";
        fs::create_directories(drive);
        fs::rename(file, drive / "prefs.db");
        const fs::path linked = root / "linked" / "prefs.db";
        fs::create_directories(linked.parent_path());
        // The link's target folder does not exist, so the link is there but leads nowhere.
        fs::create_symlink(root / "unmounted" / "prefs.db", linked);
        EXPECT_EQ(expect_left_alone(linked, "No such file or directory", {}), "");
        EXPECT_TRUE(fs::is_symlink(linked));
        // Removes the link itself, not what it points to.
        fs::remove(linked);
        fs::create_symlink(drive / "prefs.db", linked);  // the drive is back
        // The temporary handle closes at the end of this statement, before the file is moved back
        // for the second half.
        EXPECT_EQ(Preferences::open(linked)->all(), progress);
        fs::rename(drive / "prefs.db", file);
    }

    // A permission taken away.
    fs::permissions(dir, fs::perms::all);
    // Each folder on the way is opened to everyone, so that the child's user reaches the file and
    // only the file's own permissions can refuse it.
    fs::permissions(root, fs::perms::all);
    fs::permissions(root / "nested", fs::perms::all);
    fs::permissions(file, fs::perms::none);
    EXPECT_EQ(in_child_as_user([&] { return expect_left_alone(file, "Permission denied", {}); }), "");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Preferences::open(file)->all(), progress);
}

// Killed mid-session, the game leaves its last commits in the write-ahead log; in a folder that has since
// become read-only they cannot be brought in, and the store is still not broken.
TEST_F(PreferencesFile, AHotJournalInAReadOnlyFolderIsLeftUntouched) {
    fs::create_directories(dir);
    for (const fs::path& p : {root, root / "nested", dir}) fs::permissions(p, fs::perms::all);
    const fs::path own = dir / "own";  // made by the child, so that it may take its own write access away
    const fs::path store = own / "prefs.db";
    const std::string made = in_child_as_user([&] {
        // A second fork inside the child writes the store and exits without destructors. Closing
        // the last connection normally would move the log into the database and delete it.
        const pid_t pid = fork();
        if (pid == 0) {
            auto prefs = Preferences::open(store);
            prefs->set_int("LevelS1", 1);
            prefs->save();
            _exit(prefs->can_save() ? 0 : 1);  // no close: the log stays hot
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string("the store could not be made");
        std::error_code ec;
        if (!fs::exists(with_suffix_for_test(store, "-wal"), ec)) return std::string("no write-ahead log was left");
        // SQLite needs the "-shm" index to read the log. With it gone and the folder read-only, it
        // cannot be made again, so the saved value stays out of reach.
        fs::remove(with_suffix_for_test(store, "-shm"), ec);
        fs::permissions(own, fs::perms::owner_read | fs::perms::owner_exec, ec);
        if (ec) return "cannot make the folder read-only: " + ec.message();
        // The path itself is passed as the cause, so no particular wording of the problem is asked
        // for.
        return expect_left_alone(store, store.string(), {});
    });
    EXPECT_EQ(made, "");
    // Write access is needed again, both to bring the log in and for TearDown to empty the folder.
    fs::permissions(own, fs::perms::all);
    EXPECT_TRUE(fs::exists(with_suffix_for_test(store, "-wal")));
    EXPECT_EQ(Preferences::open(store)->all(), (Map{{"LevelS1", 1}}));
}

// A second copy of the game started while the first runs waits for the store briefly, then plays with
// the progress the first one saved, writing nothing.
TEST_F(PreferencesFile, ASecondCopyWaitsThenReadsWithoutWriting) {
    auto first = Preferences::open(file);
    first->set_int("LevelS1", 1);
    ASSERT_TRUE(first->save());

    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    auto second = Preferences::open(file);
    // A lower bound only: the second open has to keep trying for at least a second before it gives
    // up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(second->can_save());
    EXPECT_NE(second->problem().find("another running copy"), std::string::npos) << second->problem();
    EXPECT_TRUE(log.contains(file.string()));
    EXPECT_EQ(second->all(), (Map{{"LevelS1", 1}}));
    // The 0 must never reach the file; the last check of this part still expects "LevelS1" to be
    // 1.
    second->set_int("LevelS1", 0);
    EXPECT_FALSE(second->save());
    second.reset();

    first->set_int("LevelS2", 1);
    EXPECT_TRUE(first->save());
    first.reset();
    EXPECT_EQ(Preferences::open(file)->all(), (Map{{"LevelS1", 1}, {"LevelS2", 1}}));

    // A first copy that closes within the wait hands the store over.
    first = Preferences::open(file);
    // Lets go after 300 ms, well inside the wait of at least 1000 ms shown above. Until the join,
    // only this thread touches `first`.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.reset();
    });
    second = Preferences::open(file);
    closer.join();
    EXPECT_TRUE(second->can_save());
    EXPECT_TRUE(second->problem().empty());
}
