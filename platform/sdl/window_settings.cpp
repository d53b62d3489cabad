/*
 * Reads and writes the window's size and fullscreen flag as a small JSON object. Loading takes all
 * three values or falls back to the defaults, and pulls sizes into range. Saving fills a sibling
 * file and renames it over the real one, so a failed write leaves the previous settings in place.
 */
#include "platform/sdl/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxFileBytes = 4096;

}  // namespace

WindowSettings WindowSettings::load(const fs::path& file, int min_w, int min_h) {
    WindowSettings s;
    // Opened without waiting on whatever may sit under the name; a regular file only.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return s;
    struct stat st {};
    std::string text;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxFileBytes;
    if (regular) {
        text.resize(static_cast<std::size_t>(st.st_size));
        const ssize_t got = text.empty() ? 0 : ::read(fd, text.data(), text.size());
        // A short or failed read leaves cut or empty text, which then does not parse as an object.
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(fd);
    const nlohmann::json j = regular ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
    auto size_of = [&](const char* key, int& out, int least) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        // Clamped as long long before narrowing: 5000000000 becomes 16384 instead of a wrapped
        // int.
        out = static_cast<int>(std::clamp<long long>(it->get<long long>(), least, kMaxSide));
        return true;
    };
    if (!j.is_object() || !size_of("width", s.width, min_w) || !size_of("height", s.height, min_h) ||
        !j.contains("fullscreen") || !j["fullscreen"].is_boolean()) {
        engine::Log::warning("Window settings " + file.string() + " are unreadable; the window opens at its default size");
        // A fresh value, since `s` may already hold the file's width when a later key fails.
        return WindowSettings{};
    }
    s.fullscreen = j["fullscreen"].get<bool>();
    return s;
}

bool WindowSettings::save(const fs::path& file) const {
    const nlohmann::json j = {{"width", width}, {"height", height}, {"fullscreen", fullscreen}};
    fs::path temp = file;
    temp += ".tmp";
    std::error_code ec;
    // A leftover under the temporary name goes first, so the stream creates a new file.
    fs::remove(temp, ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump() << "\n";
        // Closing flushes the buffer, so a full disk shows in the stream state tested next.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            engine::Log::warning("Cannot keep the window's size in " + file.string());
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        engine::Log::warning("Cannot keep the window's size in " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace platform
