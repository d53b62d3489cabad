// Writes 16-bit PCM mono WAV files at the synthesiser's sample rate.
#pragma once

#include <filesystem>
#include <string>

#include "synth.h"

namespace sfx {

// Returns an empty string on success, otherwise what went wrong.
std::string writeWav(const std::filesystem::path& path, const Buffer& buf);

}  // namespace sfx
