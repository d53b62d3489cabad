#pragma once
// Integer preferences by string key, kept in a SQLite file.
//
// Reads see every write at once; writes and deletes stay in memory until save(), which commits all of
// them in one transaction, so a crash at any moment leaves the last saved state on disk (the world saves
// at the end of every frame that wrote). A file that is not a store (not a database, damaged, another
// table) is moved aside with its journals (never overwritten or deleted), reported, and replaced by a
// fresh one. A store that cannot be opened for now (permissions, a missing drive, another running copy
// holding it) is left untouched: its values are read if they can be, and nothing is saved.
#include <filesystem>
#include <map>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;

namespace engine {

// $XDG_DATA_HOME/<app>, or ~/.local/share/<app> when that is unset or not absolute.
std::filesystem::path default_data_dir(std::string_view app_name = "mendery");

class Preferences {
public:
    // Opens (creating the folders and the file as needed) the store at `file`. Never null: when the file
    // cannot be used the store still answers with defaults, and save() reports the failure.
    static std::unique_ptr<Preferences> open(const std::filesystem::path& file);
    // A store with no file behind it, for tests and tools.
    static std::unique_ptr<Preferences> in_memory();

    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int get_int(std::string_view key, int def = 0) const;
    void set_int(std::string_view key, int v);
    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    // Commits the pending writes in one transaction. On failure logs an error (once for a run of
    // failures), keeps the pending writes for the next attempt and returns false.
    bool save();
    // Writes or deletes not yet committed.
    bool pending() const { return cleared_ || !dirty_.empty(); }
    // Makes the commits so far survive a power cut too (save() alone survives the process being killed).
    bool sync();

    // The last save failed (the disk is full, the file went away); the writes wait for the next one.
    bool failing() const { return failing_; }
    // Why the last save failed ("database or disk is full"); empty when it did not.
    const std::string& save_error() const { return save_error_; }
    // False when this session cannot save (the store could not be opened, or another copy holds it).
    bool can_save() const { return db_ != nullptr; }
    // Why it cannot: names the file and the cause. Empty when it can.
    const std::string& problem() const { return problem_; }

    // The values as the game sees them, pending writes included.
    std::map<std::string, int> all() const;
    // Empty for an in-memory store.
    const std::filesystem::path& path() const { return path_; }

private:
    // An advisory lock on "<file>.lock", held while the store is open.
    class Lock {
    public:
        Lock() = default;
        explicit Lock(int fd) : fd_(fd) {}
        Lock(Lock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
        Lock& operator=(Lock&& o) noexcept;
        ~Lock();

    private:
        int fd_ = -1;
    };

    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    using Db = std::unique_ptr<sqlite3, DbClose>;

    Preferences(std::filesystem::path path, Db db, std::map<std::string, int, std::less<>> values);
    // The store's id (the file header's user version), a new one when it has none yet.
    std::uint32_t own_id();

    Lock lock_;  // let go of only once the file is closed
    std::filesystem::path path_;
    Db db_;  // null when the file could not be opened at all
    std::map<std::string, int, std::less<>> values_;  // saved values with pending writes applied
    std::set<std::string, std::less<>> dirty_;        // keys written or deleted since the last save
    bool cleared_ = false;                            // delete_all() since the last save
    bool failing_ = false;                            // the last save failed
    std::uint32_t id_ = 0;                            // written with every commit
    std::string save_error_;
    std::string problem_;
};

}  // namespace engine
