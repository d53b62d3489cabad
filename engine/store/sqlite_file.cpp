#include "engine/store/sqlite_file.h"

#include <array>
#include <cstring>

#include "engine/core/file_read.h"

namespace engine {

bool is_foreign_file(const std::filesystem::path& file) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0 || ec) return false;
    std::string why, head;
    const ReadOnlyFile in = ReadOnlyFile::open(file, why);
    if (!in || !in.read_all(head, sizeof kHeader, why)) return false;  // unreadable for now: not a verdict on the bytes
    return head.size() < sizeof kHeader || std::memcmp(head.data(), kHeader, sizeof kHeader) != 0;
}

}  // namespace engine
