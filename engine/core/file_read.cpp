/*
 * Opens a path into an owned descriptor, checks what was opened, then reads it into a string up to
 * a limit. ReadOnlyFile::open checks the descriptor rather than the path, so the file it vets is
 * the one read later even if the path is replaced in between. Failures come back as an empty
 * object, false or nullopt, with the reason in `why`. read_regular_file chains open, size limit
 * and read; the two path predicates at the end give no reason and answer false when the path
 * cannot be examined.
 */
#include "engine/core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/vfs.h>
#endif

namespace engine {

namespace {

const char* kind_of(mode_t m) {
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISDIR(m)) return "a folder";
    return "not a plain file";
}

// Files of /proc and /sys look regular but are made as they are read; some never end.
bool kernel_fs([[maybe_unused]] int fd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct statfs fs {};
    // A failed query counts as an ordinary file system, so open() goes on with the file.
    if (fstatfs(fd, &fs) != 0) return false;
    constexpr long kProc = 0x9fa0, kSysfs = 0x62656572, kDebugfs = 0x64626720, kTracefs = 0x74726163;
    const long t = static_cast<long>(fs.f_type);
    return t == kProc || t == kSysfs || t == kDebugfs || t == kTracefs;
#else
    return false;
#endif
}

}  // namespace

// The source is left with -1, so it tests false and its destructor closes nothing.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)), size_(o.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& o) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
        size_ = o.size_;
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadOnlyFile ReadOnlyFile::open(const std::filesystem::path& file, std::string& why) {
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return {};
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("is ") + kind_of(st.st_mode) + ", not a regular file";
        ::close(fd);
        return {};
    }
    if (kernel_fs(fd)) {
        why = "is a kernel file (under /proc or /sys), not a regular file";
        ::close(fd);
        return {};
    }
    return ReadOnlyFile(fd, static_cast<std::uintmax_t>(st.st_size));
}

bool ReadOnlyFile::read_all(std::string& out, std::uintmax_t max_bytes, std::string& why) const {
    out.clear();
    if (fd_ < 0) {
        why = "not open";
        return false;
    }
    // Rewinds first, because an earlier call leaves the offset where it stopped.
    if (::lseek(fd_, 0, SEEK_SET) < 0) {
        why = std::strerror(errno);
        return false;
    }
    // Sized from the length seen at open, so bytes appended since are not read: size 10 with a
    // limit of 4 gives 4.
    out.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size_, max_bytes)));
    std::size_t have = 0;
    while (have < out.size()) {
        const ssize_t n = ::read(fd_, out.data() + have, out.size() - have);
        if (n == 0) break;  // shorter than it was a moment ago
        if (n < 0) {
            // A signal came before any byte was read; `have` is unchanged, so the same read is
            // repeated.
            if (errno == EINTR) continue;
            why = errno == EAGAIN ? std::string("the file cannot be read without waiting") : std::string(std::strerror(errno));
            out.clear();
            return false;
        }
        have += static_cast<std::size_t>(n);
    }
    // Cuts the zero-filled tail when the file shrank: 100 expected and 60 read leaves 60.
    out.resize(have);
    return true;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::uintmax_t max_bytes, std::string& why) {
    ReadOnlyFile f = ReadOnlyFile::open(file, why);
    if (!f) return std::nullopt;
    // read_all would cut a larger file at the limit and still return true, so it is refused here;
    // exactly `max_bytes` passes.
    if (f.size() > max_bytes) {
        why = "the file holds " + std::to_string(f.size()) + " bytes; at most " + std::to_string(max_bytes) + " are read";
        return std::nullopt;
    }
    std::string out;
    if (!f.read_all(out, max_bytes, why)) return std::nullopt;
    return out;
}

bool on_kernel_file_system(const std::filesystem::path& path) {
    // A folder can be opened read-only too, so the path may name one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const bool kernel = kernel_fs(fd);
    ::close(fd);
    return kernel;
}

bool is_regular(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace engine
