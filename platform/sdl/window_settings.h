#pragma once
// The window as the player left it: its size and whether it was fullscreen, in a small file of its own in
// the data folder (window.json), apart from the preferences: a broken or unwritable one costs the player a
// window size, never progress.
#include <filesystem>

namespace platform {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;

    // The settings in `file`; the defaults when there is none, and (with a warning naming the file) when it
    // cannot be read. Sizes are kept within min_w x min_h and 16384.
    static WindowSettings load(const std::filesystem::path& file, int min_w, int min_h);
    // Written whole under a temporary name, then renamed; false (with a warning) when it cannot be.
    bool save(const std::filesystem::path& file) const;
};

}  // namespace platform
