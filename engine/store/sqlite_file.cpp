#include "engine/store/sqlite_file.h"

#include <array>
#include <cstring>
#include <fstream>

namespace engine {

bool is_foreign_file(const std::filesystem::path& file) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0 || ec) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;  // unreadable for now: not a verdict on the bytes
    std::array<char, sizeof kHeader> head{};
    in.read(head.data(), head.size());
    return in.gcount() < static_cast<std::streamsize>(head.size()) || std::memcmp(head.data(), kHeader, head.size()) != 0;
}

}  // namespace engine
