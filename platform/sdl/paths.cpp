/*
 * Decides which folders the game reads from and finds font files by name. built_in() prefers the
 * installed copy that installed_data_dir() detects and falls back to the compiled-in paths, while
 * at() takes a given root. Filesystem checks use error codes, so a missing folder leads to a
 * fallback or an empty path.
 */
#include "platform/sdl/paths.h"

#include <SDL.h>

#include <vector>

#ifndef MENDERY_ASSETS_DIR
#define MENDERY_ASSETS_DIR "assets"
#endif
#ifndef MENDERY_SOUNDS_DIR
#define MENDERY_SOUNDS_DIR "assets/sounds"
#endif
#ifndef MENDERY_INSTALLED_DATA
// Relative to the executable's folder: /usr/games/ leads to /usr/share/games/mendery.
#define MENDERY_INSTALLED_DATA "../share/games/mendery"
#endif

namespace platform {

std::filesystem::path installed_data_dir() {
    namespace fs = std::filesystem;
    char* base = SDL_GetBasePath();
    if (!base) return {};
    const fs::path dir = (fs::path(base) / MENDERY_INSTALLED_DATA).lexically_normal();
    // SDL hands over ownership of the string; the path above already holds its own copy.
    SDL_free(base);
    std::error_code ec;
    // The build list serves as the marker of a real installation; a bare folder is not enough.
    return fs::is_regular_file(dir / "scenes" / "build.json", ec) ? dir : fs::path();
}

AssetPaths AssetPaths::built_in() {
    // An installed game has no source tree to point at; its copy under the install prefix comes first.
    if (const auto dir = installed_data_dir(); !dir.empty()) return {dir, dir / "sounds"};
    return {MENDERY_ASSETS_DIR, MENDERY_SOUNDS_DIR};
}

AssetPaths AssetPaths::at(const std::filesystem::path& root) {
    std::error_code ec;
    if (std::filesystem::is_directory(root / "sounds", ec)) return {root, root / "sounds"};
    return {root, MENDERY_SOUNDS_DIR};
}

std::filesystem::path find_font_file(const std::string& name, bool bold, const std::filesystem::path& first_dir) {
    namespace fs = std::filesystem;
    std::string base;
    for (char c : name)
        if (c != ' ') base += c;
    // Rejects names that could lead out of the font folders.
    if (base.empty() || base.find('/') != std::string::npos || base.find("..") != std::string::npos) return {};
    std::vector<fs::path> dirs{first_dir};
    std::error_code ec;
    for (auto it = fs::directory_iterator("/usr/share/fonts/truetype", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory() && it->path() != first_dir) dirs.push_back(it->path());
    for (const auto& dir : dirs) {
        // Both names are tried in one folder before the next, so a regular face in first_dir wins
        // over a bold one elsewhere.
        if (bold && fs::is_regular_file(dir / (base + "-Bold.ttf"), ec)) return dir / (base + "-Bold.ttf");
        if (fs::is_regular_file(dir / (base + ".ttf"), ec)) return dir / (base + ".ttf");
    }
    return {};
}

}  // namespace platform
