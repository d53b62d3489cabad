#pragma once
// The analytics SDK's durable queue: every call, oldest first, in a SQLite table in the data folder, so
// what was reported survives a crash or a restart until it is sent.
#include <filesystem>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace sdk {

class EventQueue {
public:
    // Opens (creating folders, file and table as needed) the queue at `file`. A file that is not a queue we
    // can read is moved aside with its journal files and an error naming it, and a fresh queue replaces it. An empty path, or a
    // file that cannot be created at all, gives a queue that keeps nothing on disk.
    explicit EventQueue(const std::filesystem::path& file);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // One row: the JSON text of one call, written with the next flush(). False when nothing is kept on disk.
    bool append(const std::string& json_line);
    // Commits every appended row in one transaction (the world calls it at the end of each frame). On
    // failure the rows wait for the next flush, with one error for a run of failures.
    bool flush();
    std::size_t pending() const { return pending_.size(); }

    // The number of this run: one more than the last run that wrote to the file (1 for a new file).
    int session() const { return session_; }
    bool durable() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

private:
    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    std::filesystem::path file_;
    std::unique_ptr<sqlite3, DbClose> db_;
    int session_ = 1;
    std::deque<std::string> pending_;
    bool write_failing_ = false;
    bool overflowing_ = false;
};

// The rows of the queue at `file`, oldest first, as the JSON lines they were written as. A missing file is
// an empty queue. False, with `error` set, when the file exists but cannot be read as a queue.
bool read_queue(const std::filesystem::path& file, std::vector<std::string>& lines, std::string& error);

}  // namespace sdk
