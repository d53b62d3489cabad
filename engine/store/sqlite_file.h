#pragma once
// Checks on a file before SQLite opens it. SQLite deletes a write-ahead log beside a file it could not use
// when it closes, so a file that is plainly not a database must be recognised (and set aside with its
// journals) without opening it.
#include <filesystem>

namespace engine {

// The file exists, holds bytes, and they do not start with SQLite's header.
bool is_foreign_file(const std::filesystem::path& file);

}  // namespace engine
