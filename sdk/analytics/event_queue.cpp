/*
 * Collects JSON lines in memory and writes them in batches to a SQLite table. The constructor
 * opens or creates the file, moves one with bad contents aside and works out the run's session
 * number. append() only adds to pending_; flush() inserts the whole batch in one transaction and
 * clears pending_ once COMMIT has succeeded, so a failed batch is tried again entire. A null db_
 * means that nothing is kept on disk, and both then do nothing. read_queue() uses a read-only
 * connection of its own.
 */
#include "sdk/analytics/event_queue.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/log.h"
#include "engine/store/commit_hook.h"
#include "engine/store/sqlite_file.h"

namespace fs = std::filesystem;

namespace sdk {
namespace {

constexpr int kBusyTimeoutMs = 1000;

// sqlite3_close refuses while a statement is still open, so each Stmt must be gone before its
// connection is closed.
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Stmt(raw);
}

// IF NOT EXISTS leaves an events table of another shape as it is, hence the column check in
// try_open(). AUTOINCREMENT never reuses an id, so ordering by id gives insertion order.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " session INTEGER NOT NULL,"
    " entry TEXT NOT NULL)";

// True for codes that blame the file's contents, which lets the constructor move it aside; a lock
// or a permission problem leaves it in place. The mask drops the extended part of a code: 267 &
// 0xff is 11, SQLITE_CORRUPT.
bool bad_file(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

// Opens and checks the queue file; on failure returns the sqlite code and leaves `out` null.
int try_open(const fs::path& file, sqlite3*& out, std::string& why) {
    out = nullptr;
    // CANTOPEN is not a bad_file() code, so here nothing is moved and the run goes without a disk
    // queue.
    if (std::string odd = engine::odd_side_file(file); !odd.empty()) {
        why = odd + " is not a regular file";
        return SQLITE_CANTOPEN;
    }
    if (engine::is_foreign_file(file)) {
        why = "file is not a database";
        return SQLITE_NOTADB;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Opening reads nothing yet, so a damaged file first shows up in this statement.
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // A table of another shape would refuse every row for ever; such a file is not our queue.
        std::string columns;
        if (Stmt st = prepare(db, "SELECT name FROM pragma_table_info('events') ORDER BY cid")) {
            while (sqlite3_step(st.get()) == SQLITE_ROW)
                columns += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))) + ",";
        }
        if (columns != "id,session,entry,") {
            why = "the events table has the columns (" + columns + ") instead of (id,session,entry)";
            sqlite3_close(db);
            return SQLITE_FORMAT;
        }
    }
    if (rc == SQLITE_OK) {
        // One row per event on the main thread: a write-ahead log without a sync per commit keeps a
        // frame from waiting on the disk, and still loses nothing when the game itself crashes.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return rc;
    }
    out = db;
    return SQLITE_OK;
}

fs::path with_suffix(const fs::path& p, const char* suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// Takes the lowest number for which neither the file nor a side file exists: a lone
// analytics.db.bad-1-wal is enough to give .bad-2. symlink_status makes a dangling link count as
// taken too.
fs::path aside_name(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path p = with_suffix(file, (".bad-" + std::to_string(n)).c_str());
        std::error_code ec;
        bool taken = fs::exists(fs::symlink_status(p, ec));
        for (const char* side : kSideFiles) taken = taken || fs::exists(fs::symlink_status(with_suffix(p, side), ec));
        if (!taken) return p;
    }
}

// Moves the file and its journal files (the events not yet checkpointed live in the -wal) together.
bool set_aside(const fs::path& file, const fs::path& aside, std::error_code& ec) {
    fs::rename(file, aside, ec);
    if (ec) return false;
    for (const char* side : kSideFiles) {
        const fs::path from = with_suffix(file, side);
        std::error_code missing;
        if (!fs::exists(fs::symlink_status(from, missing))) continue;
        fs::rename(from, with_suffix(aside, side), ec);
        if (ec) return false;
    }
    return true;
}

// Events kept in memory while the file cannot take them; beyond this the oldest go.
constexpr std::size_t kMaxPending = 10000;

}  // namespace

void EventQueue::DbClose::operator()(sqlite3* db) const { sqlite3_close(db); }

EventQueue::EventQueue(const fs::path& file) : file_(file) {
    if (file.empty()) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    sqlite3* db = nullptr;
    std::string why;
    int rc = try_open(file, db, why);
    if (rc != SQLITE_OK && bad_file(rc)) {
        // Someone else's bytes or a damaged queue: keep them for inspection rather than overwrite them.
        const fs::path aside = aside_name(file);
        if (set_aside(file, aside, ec)) {
            engine::Log::error(file.string() + ": not a readable analytics queue (" + why + "); moved to " +
                               aside.string() + " and started a new one");
            rc = try_open(file, db, why);
        } else {
            why += "; could not move it aside: " + ec.message();
        }
    }
    if (rc != SQLITE_OK) {
        engine::Log::error(file.string() + ": analytics queue cannot be opened (" + why +
                           "); events of this run are kept in memory only");
        return;
    }
    db_.reset(db);
    // An empty table gives 0 + 1 = 1; with rows up to session 7 this run is 8. A run that wrote no
    // row leaves no number behind, so the next run gets the same one.
    if (Stmt st = prepare(db, "SELECT COALESCE(MAX(session), 0) + 1 FROM events");
        st && sqlite3_step(st.get()) == SQLITE_ROW)
        session_ = sqlite3_column_int(st.get(), 0);
}

// Last chance for waiting rows, while db_ is still open; if it fails they are lost.
EventQueue::~EventQueue() { flush(); }

bool EventQueue::append(const std::string& json_line) {
    if (!db_) return false;
    // At 10000 waiting rows each new one pushes out the oldest, so the size stays at 10000. The
    // flag limits the error to one until a flush succeeds.
    if (pending_.size() >= kMaxPending) {
        if (!overflowing_)
            engine::Log::error(file_.string() + ": " + std::to_string(kMaxPending) +
                               " analytics events wait to be written; dropping the oldest");
        overflowing_ = true;
        pending_.pop_front();
    }
    pending_.push_back(json_line);
    return true;
}

bool EventQueue::flush() {
    if (!db_ || pending_.empty()) return true;
    sqlite3* db = db_.get();
    // IMMEDIATE takes the write lock here, so a competing writer makes BEGIN fail before any row
    // is inserted.
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    Stmt st = ok ? prepare(db, "INSERT INTO events (session, entry) VALUES (?1, ?2)") : nullptr;
    ok = ok && st != nullptr;
    for (std::size_t i = 0; ok && i < pending_.size(); ++i) {
        sqlite3_reset(st.get());
        sqlite3_bind_int(st.get(), 1, session_);
        sqlite3_bind_text(st.get(), 2, pending_[i].data(), static_cast<int>(pending_[i].size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
    st.reset();
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        // Copied first because ROLLBACK would replace the message.
        const std::string why = sqlite3_errmsg(db);
        // Autocommit is on when BEGIN failed or SQLite has already rolled back by itself;
        // otherwise the transaction must be closed here, or the next BEGIN would fail.
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The events stay in memory and go with the next frame's commit.
        if (!write_failing_)
            engine::Log::error(file_.string() + ": analytics events not written yet (" + why + "); trying again");
        write_failing_ = true;
        return false;
    }
    if (write_failing_) engine::Log::info(file_.string() + ": analytics events written again");
    write_failing_ = overflowing_ = false;
    pending_.clear();
    engine::notify_committed();
    return true;
}

bool read_queue(const fs::path& file, std::vector<std::string>& lines, std::string& error) {
    lines.clear();
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    if (std::string odd = engine::odd_side_file(file); !odd.empty()) {
        error = odd + " is not a regular file; the queue is left alone";
        return false;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Owns the handle even after a failed open, which can still return one. Declared before st so
    // that the statement is finalised first.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK) {
        error = file.string() + ": cannot be opened (" + sqlite3_errstr(rc) + ")";
        return false;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    Stmt st = prepare(raw, "SELECT entry FROM events ORDER BY id");
    // The immutable open ignores a write-ahead log, so it is tried only when no -wal exists;
    // otherwise the newest rows would be left out unnoticed.
    if (!st && !fs::exists(file.string() + "-wal", ec)) {
        // Cleanly closed on a read-only disk: the log's index cannot be made, and there is no log to read.
        db.reset();
        raw = nullptr;
        rc = sqlite3_open_v2(engine::immutable_uri(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        db.reset(raw);
        if (rc == SQLITE_OK) st = prepare(raw, "SELECT entry FROM events ORDER BY id");
    }
    if (!st) {
        error = file.string() + ": not an analytics queue (" + sqlite3_errmsg(raw) + ")";
        return false;
    }
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        lines.emplace_back(text ? text : "");
    }
    // The loop also ends on an error, and lines then holds the rows read so far.
    if (rc != SQLITE_DONE) {
        error = file.string() + ": read failed (" + sqlite3_errmsg(raw) + ")";
        return false;
    }
    return true;
}

}  // namespace sdk
