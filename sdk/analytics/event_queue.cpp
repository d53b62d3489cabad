#include "sdk/analytics/event_queue.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/log.h"
#include "engine/store/commit_hook.h"

namespace fs = std::filesystem;

namespace sdk {
namespace {

constexpr int kBusyTimeoutMs = 1000;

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

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " session INTEGER NOT NULL,"
    " entry TEXT NOT NULL)";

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
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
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

fs::path aside_name(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path p = file;
        p += ".bad-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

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
        fs::rename(file, aside, ec);
        engine::Log::error(file.string() + ": not a readable analytics queue (" + why + "); moved to " +
                           aside.string() + " and started a new one");
        if (!ec) rc = try_open(file, db, why);
    }
    if (rc != SQLITE_OK) {
        engine::Log::error(file.string() + ": analytics queue cannot be opened (" + why +
                           "); events of this run are kept in memory only");
        return;
    }
    db_.reset(db);
    if (Stmt st = prepare(db, "SELECT COALESCE(MAX(session), 0) + 1 FROM events");
        st && sqlite3_step(st.get()) == SQLITE_ROW)
        session_ = sqlite3_column_int(st.get(), 0);
}

EventQueue::~EventQueue() = default;

bool EventQueue::append(const std::string& json_line) {
    if (!db_) return false;
    Stmt st = prepare(db_.get(), "INSERT INTO events (session, entry) VALUES (?1, ?2)");
    bool ok = st != nullptr;
    if (ok) {
        sqlite3_bind_int(st.get(), 1, session_);
        sqlite3_bind_text(st.get(), 2, json_line.data(), static_cast<int>(json_line.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
    if (!ok && !write_failing_)
        engine::Log::error(file_.string() + ": analytics event not written (" + sqlite3_errmsg(db_.get()) + ")");
    write_failing_ = !ok;
    if (ok) engine::notify_committed();
    return ok;
}

bool read_queue(const fs::path& file, std::vector<std::string>& lines, std::string& error) {
    lines.clear();
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK) {
        error = file.string() + ": cannot be opened (" + sqlite3_errstr(rc) + ")";
        return false;
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    Stmt st = prepare(raw, "SELECT entry FROM events ORDER BY id");
    if (!st) {
        error = file.string() + ": not an analytics queue (" + sqlite3_errmsg(raw) + ")";
        return false;
    }
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        lines.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) {
        error = file.string() + ": read failed (" + sqlite3_errmsg(raw) + ")";
        return false;
    }
    return true;
}

}  // namespace sdk
