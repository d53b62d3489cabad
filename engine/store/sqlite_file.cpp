/*
 * Inspects paths with filesystem calls and byte reads, without opening a database, and builds the
 * URI for reading one.
 */
#include "engine/store/sqlite_file.h"

#include <array>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "engine/core/file_read.h"

namespace engine {

// False also covers a missing, empty or unreadable file, so it does not prove a database; a
// readable file of 1 to 15 bytes is foreign.
bool is_foreign_file(const std::filesystem::path& file) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0 || ec) return false;
    std::string why, head;
    const ReadOnlyFile in = ReadOnlyFile::open(file, why);
    if (!in || !in.read_all(head, sizeof kHeader, why)) return false;  // unreadable for now: not a verdict on the bytes
    return head.size() < sizeof kHeader || std::memcmp(head.data(), kHeader, sizeof kHeader) != 0;
}

std::string odd_side_file(const std::filesystem::path& file) {
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path p = file;
        p += side;
        struct stat st {};
        // stat() follows links, so a link to a FIFO is reported; an absent side file fails the
        // call and is skipped.
        if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return p.string();
    }
    return {};
}

std::string immutable_uri(const std::filesystem::path& file) {
    std::error_code ec;
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(file, ec).string()) {
        // In a URI these would start the query, the fragment or an escape, so a#1.db becomes
        // a%231.db.
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace engine
