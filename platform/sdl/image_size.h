#pragma once
// The size an image file claims, read from its header without decoding it, so that a file claiming 65535 x
// 65535 pixels is refused before anything is allocated for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Largest image the game decodes: a side and a pixel count (RGBA, so at most 256 MB).
inline constexpr std::uint32_t kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 64ull << 20;

// The claimed size of a PNG, JPEG, GIF, BMP or SVG (its width and height attributes) held in `bytes` (the
// start of the file is enough for all but some JPEGs). nullopt with `why` set when the format is none of
// these or the header is unreadable.
std::optional<ImageSize> claimed_size(std::string_view bytes, std::string& why);

// Empty when an image of this size may be decoded, else why not.
std::string check_size(ImageSize size);

}  // namespace platform
