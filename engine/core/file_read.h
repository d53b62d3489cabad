#pragma once
// Reading a file the game did not write itself (art, scenes, includes, scripts, the store's side files).
// A path may lead to a FIFO, a device or a kernel file that never ends: opening or reading one would
// block the caller for good. These open without blocking, refuse anything but a regular file on a real
// file system, and never wait for bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// An open regular file, closed when it goes.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(ReadOnlyFile&& o) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& o) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // Empty with `why` set ("is a FIFO, not a regular file", "No such file or directory") when the path
    // cannot be read as a file.
    static ReadOnlyFile open(const std::filesystem::path& file, std::string& why);

    explicit operator bool() const { return fd_ >= 0; }
    std::uintmax_t size() const { return size_; }
    // Up to `max_bytes` from the start; false with `why` set on a read error or a file that would block.
    bool read_all(std::string& out, std::uintmax_t max_bytes, std::string& why) const;

private:
    explicit ReadOnlyFile(int fd, std::uintmax_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uintmax_t size_ = 0;
};

// The whole file when it is a regular file of at most `max_bytes`; nullopt with `why` set otherwise
// (a larger file says how large it is and what the limit is).
std::optional<std::string> read_regular_file(const std::filesystem::path& file, std::uintmax_t max_bytes, std::string& why);

// Whether the path lies on /proc, /sys or the like: files there are made by the kernel as they are read.
bool on_kernel_file_system(const std::filesystem::path& path);

// Whether the path leads to a regular file (symbolic links followed), checked without opening it.
bool is_regular(const std::filesystem::path& file);

}  // namespace engine
