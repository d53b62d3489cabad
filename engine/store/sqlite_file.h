#pragma once
// Checks on a file before SQLite opens it. SQLite deletes a write-ahead log beside a file it could not use
// when it closes, so a file that is plainly not a database must be recognised (and set aside with its
// journals) without opening it.
#include <filesystem>
#include <string>

namespace engine {

// The file exists, holds bytes, and they do not start with SQLite's header.
bool is_foreign_file(const std::filesystem::path& file);

// A side file SQLite opens beside a database (its journal, write-ahead log or the log's index) that is there
// but is not a regular file: a FIFO there blocks the open for good. Empty when there is none.
std::string odd_side_file(const std::filesystem::path& file);

// A name that opens the file's own bytes read-only, its write-ahead log, index and locks ignored: for a
// cleanly closed database on a disk where no index can be made, or one whose log must not be applied.
// Open it with SQLITE_OPEN_READONLY | SQLITE_OPEN_URI.
std::string immutable_uri(const std::filesystem::path& file);

}  // namespace engine
