#pragma once
// Where the game's files are unless a flag says otherwise: the art and scenes in the source tree, the
// sound clips the build synthesised, and the level folders.
//
// A level may keep its own files in a folder of its own, levels/<name>/ (name as in scenes/levels.json):
//   *.json          its scene files, named "levels/<name>/<file>.json" by the scene reader (scene.json is the
//                   level's scene, the others its controller prefabs)
//   sprites/*.svg   its art, the sprites named "<name>/..." ("phone/battery" is levels/phone/sprites/battery.svg)
//   walkthrough.txt its walkthrough
// In the source tree the folder also holds the level's code and its tests/, which are not shipped. A level
// without a folder keeps its files where every level did before: scenes/levels/, sprites/<name>/ and
// walkthroughs/<name>.txt. Once the folder is there it owns those names: the old places are not looked at.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct AssetPaths {
    std::filesystem::path root;    // holds sprites/ and scenes/
    std::filesystem::path sounds;  // <name>.wav
    std::filesystem::path levels;  // holds a folder per level that has one; may not exist

    std::filesystem::path sprites() const { return root / "sprites"; }
    std::filesystem::path scenes() const { return root / "scenes"; }

    // levels/<name> when that folder exists and `name` is a plain name (no '/', not "." or ".."); else empty.
    std::filesystem::path level_dir(std::string_view name) const;
    // The names of the level folders, sorted.
    std::vector<std::string> level_names() const;
    // Where the picture of a sprite name lies: the folder and the name within it, for find_image.
    std::pair<std::filesystem::path, std::string> sprite_place(const std::string& name) const;
    // Every folder of sprites: sprites/, then each level folder's sprites/ (those that exist).
    std::vector<std::filesystem::path> sprite_folders() const;
    // A level's walkthrough script: levels/<name>/walkthrough.txt, else walkthroughs/<name>.txt.
    std::filesystem::path walkthrough(const std::string& level) const;

    // The installed game's files when this executable was installed with them, else the paths the build
    // was made with.
    static AssetPaths built_in();
    // An asset folder given at run time, with its levels/: its sounds/ when it has one, else the built-in sounds.
    static AssetPaths at(const std::filesystem::path& root);
};

// The game's files as installed beside this executable (<prefix>/share/games/mendery for
// <prefix>/games/mendery); empty when they are not there.
std::filesystem::path installed_data_dir();

// The DejaVu fonts of fonts-dejavu-core.
inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

// The TrueType file of a font name ("DejaVuSans", "DejaVu Sans", "Roboto"): <name>.ttf (or <name>-Bold.ttf)
// in the DejaVu folder, then in the other folders of /usr/share/fonts/truetype. Empty when none is installed.
std::filesystem::path find_font_file(const std::string& name, bool bold = false,
                                     const std::filesystem::path& first_dir = kFontDir);

}  // namespace platform
