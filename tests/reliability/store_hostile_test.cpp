// The store on hostile ground: a disk that fills, a disk that is read-only, a write-ahead log from another
// store, keys that are not UTF-8, and FIFOs where its side files belong. Progress already saved is never
// lost or replaced, nothing blocks, and a run that could not save says so and exits non-zero.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/store/preferences.h"
#include "reliability_util.h"

namespace {

using namespace reliability_test;
using engine::Preferences;
using Map = std::map<std::string, int>;

fs::path with(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// A small file system of its own (tmpfs with a size), which the test may fill or make read-only. Mounting
// needs root (CI runs as root); elsewhere the tests that need one skip with a message.
class SmallDisk {
public:
    SmallDisk(fs::path at, std::size_t bytes) : at_(std::move(at)), options_("size=" + std::to_string(bytes)) {
        fs::create_directories(at_);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options_.c_str()) == 0) mounted_ = true;
        else why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const fs::path& path() const { return at_; }

    // Takes every byte left.
    void fill() const {
        FILE* f = std::fopen((at_ / "filler").c_str(), "ab");
        if (!f) return;
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
        // What is left is smaller than a block: take that too.
        for (std::size_t n = 2048; n > 0; n /= 2) {
            f = std::fopen((at_ / ("filler" + std::to_string(n))).c_str(), "wb");
            if (!f) break;
            std::fwrite(block.data(), 1, n, f);
            std::fclose(f);
        }
    }
    void free_room() const {
        for (auto& e : fs::directory_iterator(at_))
            if (e.path().filename().string().rfind("filler", 0) == 0) fs::remove(e.path());
    }
    bool make_read_only() const {
        return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }

private:
    fs::path at_;
    std::string options_;
    bool mounted_ = false;
    std::string why_;
};

#define NEED_DISK(disk) \
    if (!(disk).mounted()) GTEST_SKIP() << "cannot mount a small file system here (" << (disk).why() << "); needs root"

// A store written and closed cleanly (its values in the file itself, no log left), or left hot: killed
// with its last commit in the write-ahead log.
void make_store(const fs::path& file, const Map& values, bool hot = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto prefs = Preferences::open(file);
        for (auto& [k, v] : values) prefs->set_int(k, v);
        const bool saved = prefs->save();
        if (hot) _exit(saved ? 0 : 1);  // no close: the log stays
        prefs.reset();
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store " << file << " could not be made";
}

// The smallest game there is: one empty scene, no art, so a run costs nothing but its store.
void tiny_assets(const TempDir& dir) {
    dir.write("assets/scenes/build.json", R"({"build": [{"name": "0.Plain", "file": "plain.json"}]})");
    dir.write("assets/scenes/plain.json", R"({"objects": [{"name": "B"}]})");
    fs::create_directories(dir / "assets/sprites");
}

Outcome play(const TempDir& dir, const fs::path& data, const std::string& script, const std::vector<std::string>& more = {}) {
    dir.write("script.txt", script);
    std::vector<std::string> args{"--headless", "--assets", (dir / "assets").string(), "--data-dir", data.string(),
                                  "--cache-dir", (dir / "cache").string(), "--script", (dir / "script.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return mendery(args, dir, std::chrono::seconds(30));
}

// ---- small disk ----

struct DiskCase {
    const char* name;
    bool store_first;  // a store with LevelS1 saved before the disk fills
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<DiskCase> {};

// The run that cannot save says so and exits 1; what was saved before is still there once there is room.
TEST_P(FullDisk, TheRunThatCannotSaveFailsAndLosesNothingSaved) {
    TempDir dir;
    tiny_assets(dir);
    SmallDisk disk(dir / "disk", 1u << 20);
    NEED_DISK(disk);
    const fs::path data = disk.path() / "data";
    if (GetParam().store_first) {
        const Outcome first = play(dir, data, "pref LevelS1 1\n");
        ASSERT_EQ(first.status, 0) << first.output;
    }
    disk.fill();
    const Outcome full = play(dir, data, "pref LevelS2 1\n");
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("mendery: progress of this session was not saved to " + (data / "prefs.sqlite3").string()),
              std::string::npos)
        << full.output;

    disk.free_room();
    const Outcome after = play(dir, data, "", {"--dump", (dir / "dump.json").string()});
    EXPECT_EQ(after.status, 0) << after.output;
    const std::string dump = read_file(dir / "dump.json");
    EXPECT_EQ(dump.find("\"LevelS1\": 1") != std::string::npos, GetParam().store_first) << dump;
    EXPECT_EQ(dump.find("LevelS2"), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk,
                         ::testing::Values(DiskCase{"FullBeforeTheStoreIsMade", false}, DiskCase{"FullAfterProgressWasSaved", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Within a run the store keeps every write while the disk is full, keeps trying, and saves them all once
// there is room again.
TEST(FullDiskInARun, WritesWaitAndAreSavedWhenThereIsRoom) {
    TempDir dir;
    SmallDisk disk(dir / "disk", 1u << 20);
    NEED_DISK(disk);
    const fs::path file = disk.path() / "prefs.sqlite3";
    auto prefs = Preferences::open(file);
    prefs->set_int("LevelS1", 1);
    ASSERT_TRUE(prefs->save());
    disk.fill();
    // Enough writes to need new pages of the log whatever room a page had.
    for (int i = 0; i < 200; ++i) prefs->set_int("Key" + std::to_string(i) + std::string(100, 'k'), i);
    {
        engine::LogCapture log;
        EXPECT_FALSE(prefs->save());
        EXPECT_FALSE(prefs->save());
        EXPECT_TRUE(prefs->failing());
        EXPECT_TRUE(prefs->pending());
        EXPECT_NE(prefs->save_error().find("full"), std::string::npos) << prefs->save_error();
        EXPECT_TRUE(log.contains("cannot save " + file.string()));
    }
    disk.free_room();
    EXPECT_TRUE(prefs->save());
    EXPECT_FALSE(prefs->failing());
    prefs.reset();
    auto again = Preferences::open(file);
    EXPECT_EQ(again->get_int("LevelS1"), 1);
    EXPECT_EQ(again->get_int("Key199" + std::string(100, 'k')), 199);
}

// ---- read-only store ----

struct ReadOnlyCase {
    const char* name;
    bool hot;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyStore : public ::testing::TestWithParam<ReadOnlyCase> {};

// Opened read-only: the values are read, nothing is written, the problem says why it cannot save.
TEST_P(ReadOnlyStore, IsReadAndLeftAsItIs) {
    TempDir dir;
    SmallDisk disk(dir / "disk", 4u << 20);
    NEED_DISK(disk);
    const fs::path file = disk.path() / "prefs.sqlite3";
    make_store(file, {{"LevelS1", 1}, {"LevelS2", 1}}, GetParam().hot);
    const std::string before = read_file(file);
    ASSERT_TRUE(disk.make_read_only()) << std::strerror(errno);

    engine::LogCapture log;
    auto prefs = Preferences::open(file);
    EXPECT_FALSE(prefs->can_save());
    EXPECT_NE(prefs->problem().find("cannot be written (Read-only file system)"), std::string::npos) << prefs->problem();
    EXPECT_EQ(prefs->get_int("LevelS1"), 1);
    EXPECT_EQ(prefs->get_int("LevelS2"), 1);
    prefs->set_int("LevelS3", 1);
    EXPECT_FALSE(prefs->save());
    prefs.reset();
    EXPECT_EQ(read_file(file), before);

    // The analytics queue beside it reads too (none here: an empty queue, not "not a queue").
    const Outcome queue = mendery({"--analytics-dump", "--data-dir", disk.path().string()}, dir);
    EXPECT_EQ(queue.status, 0) << queue.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyStore,
                         ::testing::Values(ReadOnlyCase{"ClosedCleanly", false}, ReadOnlyCase{"KilledWithItsLogHot", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cleanly closed analytics queue on a read-only disk prints its events.
TEST(ReadOnlyQueue, PrintsItsEvents) {
    TempDir dir;
    SmallDisk disk(dir / "disk", 4u << 20);
    NEED_DISK(disk);
    tiny_assets(dir);
    dir.write("assets/config/analytics.json", read_file(fs::path(MENDERY_ASSETS_DIR) / "config/analytics.json"));
    const Outcome made = play(dir, disk.path(), "send B Nothing\n");
    (void)made;  // whatever the script says, the run queued its start-up events, or none
    ASSERT_TRUE(disk.make_read_only());
    const Outcome queue = mendery({"--analytics-dump", "--data-dir", disk.path().string()}, dir);
    EXPECT_EQ(queue.status, 0) << queue.output;
    EXPECT_EQ(queue.output.find("not an analytics queue"), std::string::npos) << queue.output;
}

// ---- a write-ahead log of another store ----

struct WalCase {
    const char* name;
    std::function<void(const fs::path& wal, const TempDir& dir)> make;  // writes the stranger's log at `wal`
    const char* problem;
};

void PrintTo(const WalCase& c, std::ostream* os) { *os << c.name; }

// Another store of the game, killed with its values in its log.
void other_store_log(const fs::path& wal, const TempDir& dir) {
    const fs::path other = dir / "other/prefs.sqlite3";
    make_store(other, {{"LevelS1", 0}, {"Other", 5}}, true);
    fs::copy_file(with(other, "-wal"), wal, fs::copy_options::overwrite_existing);
}

// Some other program's database with the same page size, also killed mid-write.
void other_database_log(const fs::path& wal, const TempDir& dir) {
    const fs::path other = dir / "other/some.db";
    fs::create_directories(other.parent_path());
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(other.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    fs::copy_file(with(other, "-wal"), wal, fs::copy_options::overwrite_existing);
}

class ForeignWal : public ::testing::TestWithParam<WalCase> {};

// Refused rather than applied: the store and the log stay byte for byte, the values read are the store's
// own, an error line says why, and nothing is saved over them.
TEST_P(ForeignWal, IsRefusedAndTheStoreReadWithoutIt) {
    TempDir dir;
    const fs::path file = dir / "data/prefs.sqlite3";
    make_store(file, {{"LevelS1", 1}, {"LevelS2", 1}});
    GetParam().make(with(file, "-wal"), dir);
    const std::string store = read_file(file), wal = read_file(with(file, "-wal"));
    ASSERT_FALSE(wal.empty());

    engine::LogCapture log;
    auto prefs = Preferences::open(file);
    EXPECT_TRUE(log.contains(GetParam().problem)) << GetParam().problem;
    EXPECT_FALSE(prefs->can_save());
    EXPECT_EQ(prefs->all(), (Map{{"LevelS1", 1}, {"LevelS2", 1}}));
    prefs->set_int("LevelS1", 0);
    EXPECT_FALSE(prefs->save());
    prefs.reset();
    EXPECT_EQ(read_file(file), store);
    EXPECT_EQ(read_file(with(file, "-wal")), wal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignWal,
    ::testing::Values(WalCase{"OfAnotherStore", other_store_log, "-wal belongs to another store"},
                      WalCase{"OfAnotherDatabase", other_database_log, "-wal belongs to another store (id 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The store's own log, left by a kill, is still applied.
TEST(OwnWal, IsApplied) {
    TempDir dir;
    const fs::path file = dir / "data/prefs.sqlite3";
    make_store(file, {{"LevelS1", 1}});
    make_store(file, {{"LevelS2", 1}}, true);
    ASSERT_TRUE(fs::exists(with(file, "-wal")));
    auto prefs = Preferences::open(file);
    EXPECT_TRUE(prefs->can_save()) << prefs->problem();
    EXPECT_EQ(prefs->all(), (Map{{"LevelS1", 1}, {"LevelS2", 1}}));
}

// ---- keys that are not UTF-8 ----

struct KeyCase {
    const char* name;
    std::string key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class NonUtf8Key : public ::testing::TestWithParam<KeyCase> {};

// Refused when set (by code or by a script), and a dump of the folder stays valid JSON.
TEST_P(NonUtf8Key, IsRefusedAndNeverBreaksADump) {
    TempDir dir;
    {
        engine::LogCapture log;
        auto prefs = Preferences::open(dir / "direct/prefs.sqlite3");
        prefs->set_int(GetParam().key, 1);
        EXPECT_FALSE(prefs->has_key(GetParam().key));
        EXPECT_TRUE(log.contains("a key that is not UTF-8"));
    }
    tiny_assets(dir);
    const fs::path data = dir / "data";
    const Outcome set = play(dir, data, "pref \"" + GetParam().key + "\" 1\npref LevelS1 1\n");
    EXPECT_EQ(set.status, 0) << set.output;
    for (int run = 0; run < 2; ++run) {
        const Outcome again = play(dir, data, "", {"--dump", (dir / "dump.json").string()});
        EXPECT_EQ(again.status, 0) << again.output;
        const std::string dump = read_file(dir / "dump.json");
        EXPECT_FALSE(dump.empty());
        EXPECT_TRUE(nlohmann::json::accept(dump)) << dump.substr(0, 500);
        EXPECT_NE(dump.find("\"LevelS1\": 1"), std::string::npos) << dump.substr(0, 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NonUtf8Key,
                         ::testing::Values(KeyCase{"LoneByte", "Level\xff"}, KeyCase{"CutCharacter", "Caf\xc3"},
                                           KeyCase{"Overlong", "\xc0\xaf"}, KeyCase{"Surrogate", "\xed\xa0\x80"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key written into the file by something else is skipped when read, never shown, and left in the file.
TEST(NonUtf8KeyInTheFile, IsSkippedAndLeftThere) {
    TempDir dir;
    const fs::path file = dir / "data/prefs.sqlite3";
    make_store(file, {{"LevelS1", 1}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO preferences VALUES(CAST(x'4cff' AS TEXT), 7)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    engine::LogCapture log;
    auto prefs = Preferences::open(file);
    EXPECT_TRUE(log.contains("a key that is not UTF-8 (2 bytes); ignoring it"));
    EXPECT_EQ(prefs->all(), (Map{{"LevelS1", 1}}));
}

// ---- special files where the store's side files belong ----

struct SideCase {
    const char* name;
    const char* suffix;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class SpecialSideFile : public ::testing::TestWithParam<SideCase> {};

// A FIFO at a side file's name would block the open for good: the store is left alone and read from its
// own bytes, at once.
TEST_P(SpecialSideFile, LeavesTheStoreAloneWithoutBlocking) {
    TempDir dir;
    const fs::path file = dir / "data/prefs.sqlite3";
    make_store(file, {{"LevelS1", 1}});
    const fs::path odd = with(file, GetParam().suffix);
    fs::remove(odd);  // the lock file a clean close leaves
    ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
    engine::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    auto prefs = Preferences::open(file);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(prefs->can_save());
    EXPECT_NE(prefs->problem().find(odd.string() + " is not a regular file"), std::string::npos) << prefs->problem();
    EXPECT_EQ(prefs->get_int("LevelS1"), 1);
    struct stat st {};
    EXPECT_TRUE(::stat(odd.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialSideFile,
                         ::testing::Values(SideCase{"Journal", "-journal"}, SideCase{"Log", "-wal"}, SideCase{"LogIndex", "-shm"},
                                           SideCase{"Lock", ".lock"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
