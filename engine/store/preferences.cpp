#include "engine/store/preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/store/commit_hook.h"
#include "engine/store/sqlite_file.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// A lock held by another process must not make us wait for ever, nor for long enough to freeze a frame
// badly; a second is plenty for a commit of a few rows to finish.
constexpr int kBusyTimeoutMs = 1000;
// A second copy of the game started at once waits this long for the first to let go of the store, then
// plays from what the store holds without writing to it.
constexpr int kLockWaitMs = 1500;

struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

using Values = std::map<std::string, int, std::less<>>;

// Why a file could not be used as a store.
struct OpenError {
    bool file_is_bad;  // the file itself is broken (set it aside) rather than a passing condition
    std::string what;
};

// Codes that say the bytes on disk are not a store we can read. Anything else (a lock, a permission, a
// folder that is not there now, no memory, a full disk) is a condition of the moment, and the file must be
// left alone: setting aside an intact store would cost the player their progress for good.
bool means_bad_file(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

OpenError sqlite_error(sqlite3* db, int rc) {
    std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The system's reason is what a player can act on ("Permission denied", "No such file or directory").
    if (const int e = db ? sqlite3_system_errno(db) : 0; e != 0 && !means_bad_file(rc)) what += ": " + std::string(std::strerror(e));
    return {means_bad_file(rc), std::move(what)};
}

std::string describe(const fs::path& path) { return path.empty() ? std::string("(in memory)") : path.string(); }

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::optional<OpenError> prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) return sqlite_error(db, rc);
    return std::nullopt;
}

std::optional<OpenError> check_integrity(sqlite3* db) {
    Stmt st;
    if (auto err = prepare(db, "PRAGMA quick_check", st)) return err;
    int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) return sqlite_error(db, rc);
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    std::string result = text ? text : "";
    if (result != "ok") return OpenError{true, "integrity check failed: " + result};
    return std::nullopt;
}

// The table must be exactly ours; a file some other program made is not a store to write into.
std::optional<OpenError> check_or_create_schema(sqlite3* db) {
    Stmt st;
    if (auto err = prepare(db, "SELECT name, type, pk FROM pragma_table_info('preferences') ORDER BY cid", st))
        return err;
    std::vector<std::string> columns;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        auto col = [&](int i) {
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i));
            return std::string(t ? t : "");
        };
        columns.push_back(col(0) + " " + col(1) + (sqlite3_column_int(st.get(), 2) ? " key" : ""));
    }
    if (rc != SQLITE_DONE) return sqlite_error(db, rc);

    if (columns.empty()) {
        Stmt count;
        if (auto err = prepare(db, "SELECT count(*) FROM sqlite_master", count)) return err;
        rc = sqlite3_step(count.get());
        if (rc != SQLITE_ROW) return sqlite_error(db, rc);
        if (sqlite3_column_int(count.get(), 0) != 0)
            return OpenError{true, "a database without a preferences table"};
        rc = exec(db,
                  "CREATE TABLE preferences("
                  "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID");
        if (rc != SQLITE_OK) return sqlite_error(db, rc);
        return std::nullopt;
    }
    const std::vector<std::string> expected{"key TEXT key", "value INTEGER"};
    if (columns != expected) return OpenError{true, "the preferences table has the wrong columns"};
    return std::nullopt;
}

// Keys reach the dump as JSON strings, which must be UTF-8.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if ((c >> 5) == 6) n = 1, cp = c & 0x1Fu;
        else if ((c >> 4) == 14) n = 2, cp = c & 0x0Fu;
        else if ((c >> 3) == 30) n = 3, cp = c & 0x07u;
        else return false;
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::optional<OpenError> load_values(sqlite3* db, const fs::path& path, Values& out) {
    Stmt st;
    if (auto err = prepare(db, "SELECT key, value FROM preferences", st)) return err;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
        sqlite3_int64 v = sqlite3_column_int64(st.get(), 1);
        if (sqlite3_column_type(st.get(), 1) != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max()) {
            // One bad row should not cost the player the rest; the key reads as absent until rewritten.
            Log::error("preferences: " + describe(path) + ": key \"" + key +
                       "\" does not hold a 32-bit integer; ignoring it");
            continue;
        }
        if (!valid_utf8(key)) {
            // Left in the file as it is; the game never reads it, and a dump of it stays valid.
            Log::error("preferences: " + describe(path) + ": a key that is not UTF-8 (" + std::to_string(key.size()) +
                       " bytes); ignoring it");
            continue;
        }
        out[key] = static_cast<int>(v);
    }
    if (rc != SQLITE_DONE) return sqlite_error(db, rc);
    return std::nullopt;
}

// Opens and validates the file. On error the handle is already closed. A read-only open changes nothing
// on disk: no journal mode, no table made (a missing table reads as an empty store).
// `main_file_only`: the file's own bytes, its write-ahead log and lock files ignored (SQLite's immutable
// open), for a log that is not the file's or a folder where no lock file can be made.
std::pair<sqlite3*, std::optional<OpenError>> try_open(const fs::path& path, Values& values, bool read_only = false,
                                                       bool main_file_only = false) {
    const bool in_memory = path.empty();
    std::error_code ec;
    if (!in_memory && fs::exists(path, ec) && !fs::is_regular_file(path, ec))
        return {nullptr, OpenError{true, "not a regular file"}};
    if (!in_memory && is_foreign_file(path)) return {nullptr, OpenError{true, "file is not a database"}};

    sqlite3* db = nullptr;
    std::string name = in_memory ? std::string(":memory:") : path.string();
    int mode = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (main_file_only && !in_memory) {
        name = immutable_uri(path);
        mode = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        read_only = true;
    }
    int rc = sqlite3_open_v2(name.c_str(), &db, mode, nullptr);
    auto fail = [&](OpenError e) {
        sqlite3_close_v2(db);
        return std::pair<sqlite3*, std::optional<OpenError>>{nullptr, std::move(e)};
    };
    if (rc != SQLITE_OK) return fail(sqlite_error(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    if (auto err = check_integrity(db)) return fail(*err);
    if (!read_only) {
        // A write-ahead log without a sync per commit: a commit costs no wait on the disk, so every frame
        // that wrote a value can commit it, and a killed process loses nothing it committed. A power cut
        // may lose the last commits since the last sync() but never leaves a broken file.
        // The table is checked first: a file that is not ours must be set aside exactly as it was.
        if (auto err = check_or_create_schema(db)) return fail(*err);
        if ((rc = exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(sqlite_error(db, rc));
        if ((rc = exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(sqlite_error(db, rc));
    } else if (auto err = check_or_create_schema(db); err && err->file_is_bad) {
        return fail(*err);
    } else if (err) {
        return {db, std::nullopt};  // no table yet: nothing saved
    }
    if (auto err = load_values(db, path, values)) return fail(*err);
    return {db, std::nullopt};
}

std::string utc_stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

// Moves the bad file, and any journal beside it, to a name not yet taken. Returns the new name.
std::optional<fs::path> set_aside(const fs::path& path, std::string& problem) {
    const std::string base = ".corrupt-" + utc_stamp();
    fs::path target;
    std::error_code ec;
    for (int n = 1;; ++n) {
        target = with_suffix(path, n == 1 ? base : base + "-" + std::to_string(n));
        bool taken = fs::exists(fs::symlink_status(target, ec));
        for (const char* side : {"-journal", "-wal", "-shm"})
            taken = taken || fs::exists(fs::symlink_status(with_suffix(target, side), ec));
        if (!taken) break;
    }
    fs::rename(path, target, ec);
    if (ec) {
        problem = ec.message();
        return std::nullopt;
    }
    // A journal left beside the old name would be played into the fresh file; it belongs to the old one.
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        fs::path from = with_suffix(path, side);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, with_suffix(target, side), ec);
        if (ec) {
            problem = "moved the file but not " + from.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

// The store's lock file, held for the life of the store; -1 when another process holds it past the wait.
// A folder where no lock file can be made gives no lock at all.
int take_lock(const fs::path& file, bool& held_elsewhere) {
    held_elsewhere = false;
    const std::string name = file.string() + ".lock";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        held_elsewhere = true;  // something else sits at its name: do not write beside it
        return -1;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return fd;  // locks unsupported here: go on without one
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            held_elsewhere = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fd;
}

// The side files of a store and its lock that are there but not regular files. Empty when there is none.
std::string odd_store_file(const fs::path& file) {
    if (std::string odd = odd_side_file(file); !odd.empty()) return odd;
    const fs::path lock = with_suffix(file, ".lock");
    struct stat st {};
    if (::stat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return lock.string();
    return {};
}

// The store's id as its own file holds it (the header's user version), a write-ahead log aside; 0 when
// the file has none yet.
std::uint32_t id_in_file(const fs::path& file) {
    std::string why, head;
    const ReadOnlyFile in = ReadOnlyFile::open(file, why);
    if (!in || !in.read_all(head, 64, why) || head.size() < 64) return 0;
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i])); };
    return (byte(60) << 24) | (byte(61) << 16) | (byte(62) << 8) | byte(63);
}

// The id the store reads as with its write-ahead log applied, without changing a byte of either (no
// checkpoint when it closes). nullopt when the two together cannot be read.
std::optional<std::uint32_t> id_through_log(const fs::path& file) {
    sqlite3* raw = nullptr;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(nullptr, sqlite3_close_v2);
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        return std::nullopt;
    }
    db.reset(raw);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    Stmt st;
    if (prepare(raw, "PRAGMA user_version", st) || sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
    return static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0));
}

// A write-ahead log beside the file that another store wrote (copied in, left by a restore): applying it
// would put that store's values in place of the player's. Every commit writes the store's id into the
// log, so a log that reads as another id is not this file's.
bool foreign_log(const fs::path& file, std::string& why) {
    std::error_code ec;
    const fs::path wal = with_suffix(file, "-wal");
    if (!fs::is_regular_file(wal, ec) || fs::file_size(wal, ec) == 0 || ec) return false;
    const std::uint32_t own = id_in_file(file);
    if (own == 0) return false;  // a store from before ids, or not yet checkpointed: nothing to compare
    const auto through = id_through_log(file);
    if (!through) {
        why = "the file and its write-ahead log " + wal.string() + " cannot be read together";
        return true;
    }
    if (*through == own) return false;
    why = "the write-ahead log " + wal.string() + " belongs to another store (id " + std::to_string(*through) + ", the file's is " +
          std::to_string(own) + ")";
    return true;
}

// Whether the folder or the file refuses writes (a read-only file system, a write-protected file).
std::string read_only_reason(const fs::path& file) {
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return std::strerror(errno);
    if (::access(dir.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
}

std::uint32_t new_store_id() {
    std::random_device rd;
    std::uint32_t id = 0;
    while (id == 0 || id > 0x7fffffffu) id = rd() & 0x7fffffffu;
    return id;
}

}  // namespace

fs::path default_data_dir(std::string_view app_name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / app_name;
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = fs::current_path();
    }
    return home / ".local" / "share" / app_name;
}

void Preferences::DbClose::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Preferences::Preferences(fs::path path, Db db, Values values)
    : path_(std::move(path)), db_(std::move(db)), values_(std::move(values)) {}

Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::in_memory() {
    Values values;
    auto [db, err] = try_open({}, values);
    if (err) Log::error("preferences: cannot open an in-memory store: " + err->what);
    return std::unique_ptr<Preferences>(new Preferences({}, Db(db), std::move(values)));
}

Preferences::Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);
}

Preferences::Lock& Preferences::Lock::operator=(Lock&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

std::unique_ptr<Preferences> Preferences::open(const fs::path& file) {
    const std::string name = file.string();
    auto unsaved = [&](Values values, std::string problem) {
        Log::error("preferences: " + problem + "; progress of this session will not be saved");
        auto p = std::unique_ptr<Preferences>(new Preferences(file, nullptr, std::move(values)));
        p->problem_ = std::move(problem);
        return p;
    };
    // Whatever the file holds, read without touching it, so a session that cannot save still shows the
    // player their progress.
    auto read_main_file = [&] {
        Values values;
        auto [db, err] = try_open(file, values, true, true);
        sqlite3_close_v2(db);
        if (err) values.clear();
        return values;
    };
    auto read_as_is = [&] {
        Values values;
        auto [db, err] = try_open(file, values, true);
        sqlite3_close_v2(db);
        // A cleanly closed store on a read-only disk has no log to read, and no room to make its index.
        if (err) return read_main_file();
        return values;
    };

    if (std::string odd = odd_store_file(file); !odd.empty())
        return unsaved(read_main_file(), odd + " is not a regular file; the store is left alone");

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return unsaved(read_as_is(), "cannot create the folder of " + name + ": " + ec.message());
    if (std::string why = read_only_reason(file); !why.empty())
        return unsaved(read_as_is(), name + " cannot be written (" + why + "); its values are read as they are");

    bool held_elsewhere = false;
    Lock lock(take_lock(file, held_elsewhere));
    if (held_elsewhere) return unsaved(read_as_is(), name + " is in use by another running copy of the game");

    if (std::string why; foreign_log(file, why))
        return unsaved(read_main_file(), why + "; it was not applied, and the store is read without it");

    Values values;
    auto [db, err] = try_open(file, values);
    if (err && err->file_is_bad && fs::exists(fs::symlink_status(file, ec))) {
        std::string problem;
        auto aside = set_aside(file, problem);
        if (!aside)
            return unsaved({}, name + " is unreadable (" + err->what + ") and could not be moved aside (" + problem + ")");
        Log::error("preferences: " + name + " is unreadable (" + err->what + "); moved it to " + aside->string() +
                   " and starting from defaults");
        values.clear();
        std::tie(db, err) = try_open(file, values);
    }
    if (err) {
        // Not broken, only out of reach for now (permissions, a missing drive, a lock): leave it as it is.
        return unsaved(err->file_is_bad ? Values{} : read_as_is(), "cannot open " + name + " (" + err->what + ")");
    }
    auto p = std::unique_ptr<Preferences>(new Preferences(file, Db(db), std::move(values)));
    p->lock_ = std::move(lock);
    p->id_ = p->own_id();
    return p;
}

std::uint32_t Preferences::own_id() {
    sqlite3* db = db_.get();
    Stmt st;
    if (prepare(db, "PRAGMA user_version", st) || sqlite3_step(st.get()) != SQLITE_ROW) return 0;
    const auto id = static_cast<std::uint32_t>(sqlite3_column_int64(st.get(), 0));
    if (id != 0) return id;
    // Written with the first save, which then carries it in every commit.
    return new_store_id();
}

int Preferences::get_int(std::string_view key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

bool Preferences::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::set_int(std::string_view key, int v) {
    if (!valid_utf8(key)) {
        Log::error("preferences: a key that is not UTF-8 (" + std::to_string(key.size()) + " bytes) was not set");
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), v).first;
    else it->second = v;
    dirty_.emplace(key);
}

void Preferences::delete_key(std::string_view key) {
    if (!valid_utf8(key)) return;  // never set
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    dirty_.emplace(key);
}

void Preferences::delete_all() {
    values_.clear();
    dirty_.clear();
    cleared_ = true;
}

std::map<std::string, int> Preferences::all() const { return {values_.begin(), values_.end()}; }

bool Preferences::save() {
    if (!pending()) return true;
    const std::string name = describe(path_);
    if (!db_) {
        // Said once when the store was opened; a frame that writes must not repeat it.
        return false;
    }
    sqlite3* db = db_.get();
    auto fail = [&](int rc) {
        std::string what = sqlite3_errmsg(db);
        if (what.empty() || rc == SQLITE_OK) what = sqlite3_errstr(rc);
        if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        // Every frame that writes tries again; one line for a run of failures is enough.
        if (!failing_) Log::error("preferences: cannot save " + name + ": " + what);
        failing_ = true;
        save_error_ = what;
        return false;
    };

    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail(rc);
    if (cleared_ && (rc = exec(db, "DELETE FROM preferences")) != SQLITE_OK) return fail(rc);
    // The id in every commit tells a write-ahead log of this store from one of another.
    if (id_ != 0 && (rc = exec(db, ("PRAGMA user_version = " + std::to_string(id_)).c_str())) != SQLITE_OK) return fail(rc);

    Stmt upsert, remove;
    if (prepare(db,
                "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                upsert) ||
        prepare(db, "DELETE FROM preferences WHERE key = ?1", remove))
        return fail(sqlite3_errcode(db));

    for (const auto& key : dirty_) {
        auto it = values_.find(key);
        sqlite3_stmt* st = it != values_.end() ? upsert.get() : remove.get();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (it != values_.end()) sqlite3_bind_int(st, 2, it->second);
        if ((rc = sqlite3_step(st)) != SQLITE_DONE) return fail(rc);
    }
    if ((rc = exec(db, "COMMIT")) != SQLITE_OK) return fail(rc);

    dirty_.clear();
    cleared_ = false;
    if (failing_) Log::info("preferences: saving " + name + " works again");
    failing_ = false;
    save_error_.clear();
    notify_committed();
    return true;
}

bool Preferences::sync() {
    if (!db_ || path_.empty()) return db_ != nullptr;
    return exec(db_.get(), "PRAGMA wal_checkpoint(PASSIVE)") == SQLITE_OK;
}

}  // namespace engine
