/*
 * Works out where art, sounds, levels and fonts lie by probing the file system on each call, with
 * nothing cached. built_in() or at() fills an AssetPaths, and the lookups derive their answers
 * from its three folders. Sprite and walkthrough lookups go through level_dir(), so a level's own
 * folder wins over the shared ones.
 */
#include "platform/sdl/paths.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#ifndef MENDERY_ASSETS_DIR
#define MENDERY_ASSETS_DIR "assets"
#endif
#ifndef MENDERY_SOUNDS_DIR
#define MENDERY_SOUNDS_DIR "assets/sounds"
#endif
#ifndef MENDERY_LEVELS_DIR
#define MENDERY_LEVELS_DIR "levels"
#endif
#ifndef MENDERY_INSTALLED_DATA
#define MENDERY_INSTALLED_DATA "../share/games/mendery"
#endif

namespace platform {

std::filesystem::path installed_data_dir() {
    namespace fs = std::filesystem;
    char* base = SDL_GetBasePath();
    if (!base) return {};
    // From /usr/games/ this gives /usr/share/games/mendery; the ".." is folded as text, without
    // following links. An absolute MENDERY_INSTALLED_DATA would replace the base.
    const fs::path dir = (fs::path(base) / MENDERY_INSTALLED_DATA).lexically_normal();
    SDL_free(base);
    std::error_code ec;
    // The folder alone is not enough: scenes/build.json must be in it for the install to count.
    return fs::is_regular_file(dir / "scenes" / "build.json", ec) ? dir : fs::path();
}

AssetPaths AssetPaths::built_in() {
    // An installed game has no source tree to point at; its copy under the install prefix comes first.
    if (const auto dir = installed_data_dir(); !dir.empty()) return {dir, dir / "sounds", dir / "levels"};
    return {MENDERY_ASSETS_DIR, MENDERY_SOUNDS_DIR, MENDERY_LEVELS_DIR};
}

AssetPaths AssetPaths::at(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The sounds are made by the build, so a folder of art and scenes may come without them; its levels are
    // its own (a folder without levels/ has no level folders, rather than the built-in game's).
    return {root, fs::is_directory(root / "sounds", ec) ? root / "sounds" : fs::path(MENDERY_SOUNDS_DIR), root / "levels"};
}

namespace {

bool plain_name(std::string_view name) {
    // Keeps the name to a single path component, so that joining it to `levels` gives a direct
    // child.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::filesystem::path AssetPaths::level_dir(std::string_view name) const {
    // With `levels` empty the join would be relative to the working directory.
    if (levels.empty() || !plain_name(name)) return {};
    std::error_code ec;
    std::filesystem::path dir = levels / std::string(name);
    return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

std::vector<std::string> AssetPaths::level_names() const {
    std::vector<std::string> out;
    std::error_code ec;
    if (levels.empty()) return out;
    // A missing folder sets `ec` at once and leaves the list empty.
    for (auto it = std::filesystem::directory_iterator(levels, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && plain_name(it->path().filename().string())) out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::pair<std::filesystem::path, std::string> AssetPaths::sprite_place(const std::string& name) const {
    // Only the first slash splits: "phone/ui/battery" becomes levels/phone/sprites and
    // "ui/battery", or stays whole under sprites() when there is no levels/phone.
    if (const auto slash = name.find('/'); slash != std::string::npos)
        if (auto dir = level_dir(std::string_view(name).substr(0, slash)); !dir.empty())
            return {dir / "sprites", name.substr(slash + 1)};
    return {sprites(), name};
}

std::vector<std::filesystem::path> AssetPaths::sprite_folders() const {
    std::vector<std::filesystem::path> out{sprites()};
    std::error_code ec;
    for (const std::string& name : level_names())
        if (std::filesystem::is_directory(levels / name / "sprites", ec)) out.push_back(levels / name / "sprites");
    return out;
}

std::filesystem::path AssetPaths::walkthrough(const std::string& level) const {
    // Only the folder is checked, so the returned script may not exist.
    if (auto dir = level_dir(level); !dir.empty()) return dir / "walkthrough.txt";
    return root / "walkthroughs" / (level + ".txt");
}

std::filesystem::path find_font_file(const std::string& name, bool bold, const std::filesystem::path& first_dir) {
    namespace fs = std::filesystem;
    std::string base;
    // "DejaVu Sans" in bold is looked up as DejaVuSans-Bold.ttf.
    for (char c : name)
        if (c != ' ') base += c;
    if (base.empty() || base.find('/') != std::string::npos || base.find("..") != std::string::npos) return {};
    std::vector<fs::path> dirs{first_dir};
    std::error_code ec;
    for (auto it = fs::directory_iterator("/usr/share/fonts/truetype", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory() && it->path() != first_dir) dirs.push_back(it->path());
    for (const auto& dir : dirs) {
        // Both faces are tried before the next folder, so a regular face in an earlier folder
        // beats a bold one in a later folder.
        if (bold && fs::is_regular_file(dir / (base + "-Bold.ttf"), ec)) return dir / (base + "-Bold.ttf");
        if (fs::is_regular_file(dir / (base + ".ttf"), ec)) return dir / (base + ".ttf");
    }
    return {};
}

}  // namespace platform
