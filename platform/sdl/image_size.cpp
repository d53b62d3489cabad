/*
 * Reads the width and height an image declares from its leading bytes, without decoding any
 * pixels. claimed_size recognises the format and reads the fields itself or hands over to jpeg or
 * svg; on failure it returns nothing and fills why. check_size then compares the result with the
 * limits, so a caller can refuse a huge image before memory is spent on it. The byte readers do no
 * bounds checks; their callers test the length first.
 */
#include "platform/sdl/image_size.h"

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// Big-endian: bytes 07 80 give 1920. The casts matter because char may be signed, and a byte such
// as 0xFF would otherwise turn negative and fill the upper bits.
std::uint32_t be16(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}
// Signed because a BMP stores a negative height when its rows run from the top down.
std::int32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::int32_t>(le16(b, at) | (le16(b, at + 2) << 16));
}

std::optional<ImageSize> jpeg(std::string_view b, std::string& why) {
    std::size_t i = 2;
    // Starting after the two-byte start marker, hops from segment to segment. The bound covers the
    // furthest read below, the byte at i + 8.
    while (i + 9 < b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) break;
        const unsigned m = static_cast<unsigned char>(b[i + 1]);
        // Extra 0xFF bytes may pad the space before a marker.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // C4, C8 and CC lie in the frame header range but are not frame headers. Height comes
        // before width in the header.
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) return ImageSize{be16(b, i + 7), be16(b, i + 5)};
        // These markers stand alone, with no length to skip by.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        // The stored length counts its own two bytes but not the marker: 16 moves on by 18.
        // Skipping whole segments also passes over a thumbnail embedded in one.
        i += 2 + be16(b, i + 2);
    }
    why = "a JPEG whose frame header could not be found";
    return std::nullopt;
}

// The number an SVG attribute starts with ("1920", "1920px"); a percentage or no attribute gives nothing.
std::optional<double> svg_length(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // Keeps "width" from matching inside "stroke-width".
        const bool starts_word = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r';
        std::size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (!starts_word || i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && tag[i] == ' ') ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        // strtod needs a terminated string, which a view does not promise; 40 characters are
        // plenty for a number.
        const std::string value(tag.substr(i + 1, 40));
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end == '%') return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<ImageSize> svg(std::string_view b, std::string& why) {
    const std::size_t open = b.find("<svg");
    const std::size_t close = open == std::string_view::npos ? open : b.find('>', open);
    if (close == std::string_view::npos) {
        why = "an SVG without a complete <svg> tag near its start";
        return std::nullopt;
    }
    const std::string_view tag = b.substr(open, close - open);
    // Without a size the rasteriser falls back to the view box or a small default.
    double w = svg_length(tag, "width").value_or(0), h = svg_length(tag, "height").value_or(0);
    // NaN, negative and enormous values become 1e9, which fits 32 bits; converting them directly
    // could be undefined.
    if (!(std::isfinite(w) && std::isfinite(h)) || w < 0 || h < 0 || w > 1e9 || h > 1e9) w = h = 1e9;
    return ImageSize{static_cast<std::uint32_t>(std::ceil(w)), static_cast<std::uint32_t>(std::ceil(h))};
}

}  // namespace

std::optional<ImageSize> claimed_size(std::string_view b, std::string& why) {
    // 24 bytes reach just past the height at offset 20.
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR")
        return ImageSize{be32(b, 16), be32(b, 20)};
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) return jpeg(b, why);
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return ImageSize{le16(b, 6), le16(b, 8)};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32
        // bits.
        const std::int32_t w = le32(b, 18), h = le32(b, 22);
        return ImageSize{static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(w))),
                         static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(h)))};
    }
    // Comes last because it searches for text anywhere in the data, while the other formats are
    // known by their first bytes.
    if (b.find("<svg") != std::string_view::npos) return svg(b, why);
    why = "not a PNG, JPEG, GIF, BMP or SVG image";
    return std::nullopt;
}

// An empty string means no objection.
std::string check_size(ImageSize s) {
    if (s.width == 0 || s.height == 0) return {};  // the decoder says what is wrong with it
    // The sides are multiplied in 64 bits; 65536 by 65536 would wrap to 0 in 32.
    if (s.width > kMaxImageSide || s.height > kMaxImageSide ||
        static_cast<std::uint64_t>(s.width) * s.height > kMaxImagePixels)
        return "the image claims " + std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels; at most " +
               std::to_string(kMaxImageSide) + " a side are decoded";
    return {};
}

}  // namespace platform
