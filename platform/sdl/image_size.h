#pragma once
// What an image file holds and the size its decoder will make of it, read from the bytes (never from the
// file's name) without decoding, so that a file claiming 65535 x 65535 pixels is refused before anything
// is allocated for it, and a file is only ever given to the decoder whose header was measured.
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
// Largest image file read at all (the art is a few kilobytes a picture).
inline constexpr std::uintmax_t kMaxImageFileBytes = 64u << 20;

enum class ImageKind { Png, Jpeg, Gif, Bmp, Svg };

struct ImageHeader {
    ImageKind kind = ImageKind::Png;
    // Raster formats: the size the decoder allocates. SVG: the size it is drawn at when not scaled, in
    // pixels, from width and height with their units, else from the viewBox.
    double width = 0, height = 0;
};

// The kind and size of the image in `bytes` (the start of the file is enough for all but some JPEGs and
// GIFs). nullopt with `why` set when the bytes are none of these formats or their header is unreadable.
std::optional<ImageHeader> read_header(std::string_view bytes, std::string& why);

// The pixels the decoder makes of it at `scale` (SVGs scale, raster images do not), or why it is refused:
// too large, or no size at all.
std::optional<ImageSize> decoded_size(const ImageHeader& header, float scale, std::string& why);

// Empty when an image of this size may be decoded, else why not.
std::string check_size(ImageSize size);

}  // namespace platform
