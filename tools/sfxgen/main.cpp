// sfxgen: writes the game's sound clips as WAV files.
//   sfxgen OUT_DIR            every clip
//   sfxgen OUT_DIR NAME...    only the named clips (an unknown name is an error)
// Prints nothing on success, so a build stays quiet.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "recipes.h"
#include "wav.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: sfxgen OUT_DIR [NAME...]\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::cerr << "sfxgen: cannot create " << outDir.string() << ": " << ec.message() << '\n';
        return 1;
    }

    std::vector<const sfx::Clip*> wanted;
    if (argc == 2) {
        for (const sfx::Clip& clip : sfx::clips()) wanted.push_back(&clip);
    }
    for (int i = 2; i < argc; ++i) {
        const sfx::Clip* clip = sfx::findClip(argv[i]);
        if (clip == nullptr) {
            std::cerr << "sfxgen: no recipe for sound \"" << argv[i] << "\"\n";
            return 1;
        }
        wanted.push_back(clip);
    }

    for (const sfx::Clip* clip : wanted) {
        const auto path = outDir / (std::string(clip->name) + ".wav");
        if (const std::string error = sfx::writeWav(path, sfx::render(*clip)); !error.empty()) {
            std::cerr << "sfxgen: " << error << '\n';
            return 1;
        }
    }
    return 0;
}
