#pragma once
// Where the game's files are unless a flag says otherwise: the art and scenes in the source tree, the
// sound clips the build synthesised.
#include <filesystem>
#include <string>

namespace platform {

struct AssetPaths {
    std::filesystem::path root;    // holds sprites/ and scenes/
    std::filesystem::path sounds;  // <name>.wav

    std::filesystem::path sprites() const { return root / "sprites"; }
    std::filesystem::path scenes() const { return root / "scenes"; }

    // The installed game's files when this executable was installed with them, else the paths the build
    // was made with.
    static AssetPaths built_in();
    // An asset folder given at run time: its sounds/ when it has one, else the built-in sounds.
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
