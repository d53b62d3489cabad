#pragma once
// Where the game's files are unless a flag says otherwise: the art and scenes in the source tree, the
// sound clips the build synthesised.
#include <filesystem>

namespace platform {

struct AssetPaths {
    std::filesystem::path root;    // holds sprites/ and scenes/
    std::filesystem::path sounds;  // <name>.wav

    std::filesystem::path sprites() const { return root / "sprites"; }
    std::filesystem::path scenes() const { return root / "scenes"; }

    // The paths the build was made with.
    static AssetPaths built_in();
    // An asset folder given at run time: its sounds/ when it has one, else the built-in sounds.
    static AssetPaths at(const std::filesystem::path& root);
};

// The DejaVu fonts of fonts-dejavu-core.
inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

}  // namespace platform
