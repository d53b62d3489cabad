/*
 * Works out how many pixels an image will take from its leading bytes and refuses sizes over the
 * limits. read_header() recognises a format by its signature, reads PNG in place and passes JPEG,
 * GIF and BMP to their own parsers; whatever is left goes to svg(), which therefore words the
 * message for unknown bytes. The resulting ImageHeader then goes to decoded_size(), which applies
 * the scale to SVGs and tests the limits. No state is kept between calls, and a failure is an
 * empty optional with the reason in `why`.
 */
#include "platform/sdl/image_size.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// The casts to unsigned char matter where char is signed: a byte of 0xFF would otherwise widen to
// -1 and fill the upper bits. These four readers test no bounds, so the caller must have checked
// the length first.
std::uint32_t be16(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}
std::int32_t le32(std::string_view b, std::size_t at) {
    // Assembled unsigned, then reinterpreted, so a stored FF FF FF FF comes out as -1. bmp() needs
    // that sign.
    return static_cast<std::int32_t>(le16(b, at) | (le16(b, at + 2) << 16));
}

std::optional<ImageHeader> raster(ImageKind kind, double w, double h) { return ImageHeader{kind, w, h}; }

std::optional<ImageHeader> jpeg(std::string_view b, std::string& why) {
    // Starts after the two signature bytes that read_header() matched.
    std::size_t i = 2;
    // The furthest byte read below is b[i + 8], the low half of the width.
    while (i + 9 < b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) break;
        const unsigned m = static_cast<unsigned char>(b[i + 1]);
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // Frame headers lie in C0 to CF, but C4, C8 and CC in that range are not frames and are
        // stepped over by their length. In a frame the height comes before the width, hence i + 5
        // for the height.
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) return raster(ImageKind::Jpeg, be16(b, i + 7), be16(b, i + 5));
        // These markers stand alone with no length field; reading one would jump by unrelated
        // bytes.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        // The stored length counts its own two bytes but not the marker. A segment at 2 with
        // length 16 puts the next marker at 20.
        i += 2 + be16(b, i + 2);
    }
    why = "a JPEG whose frame header could not be found near its start";
    return std::nullopt;
}

// The decoder makes its picture at the first image's own size, which need not be the screen's.
std::optional<ImageHeader> gif(std::string_view b, std::string& why) {
    const std::uint32_t screen_w = le16(b, 6), screen_h = le16(b, 8);
    // A screen already over the limits is returned as it is, without looking for an image, so that
    // decoded_size() refuses it with these numbers.
    if (!check_size({screen_w, screen_h}).empty()) return raster(ImageKind::Gif, screen_w, screen_h);
    std::size_t i = 13;
    // The low three bits n give a colour table of 2^(n+1) entries of three bytes: n = 7 skips 3 <<
    // 8 = 768 bytes.
    if (static_cast<unsigned char>(b[10]) & 0x80) i += 3u << ((static_cast<unsigned char>(b[10]) & 7) + 1);
    while (i < b.size()) {
        const unsigned char block = static_cast<unsigned char>(b[i]);
        if (block == 0x2C) {
            if (i + 9 >= b.size()) break;
            // Takes the larger of screen and image on each axis, so neither can slip past the
            // limits: a 10 x 10 screen with a 5000 x 2 image counts as 5000 x 10.
            return raster(ImageKind::Gif, std::max(screen_w, le16(b, i + 5)), std::max(screen_h, le16(b, i + 7)));
        }
        if (block != 0x21 || i + 2 >= b.size()) break;
        i += 2;  // the extension's introducer and label, then its sub-blocks up to an empty one
        while (i < b.size() && b[i] != 0) i += 1 + static_cast<unsigned char>(b[i]);
        // Steps over the empty sub-block, on to the next block.
        ++i;
    }
    why = "a GIF whose first image could not be found near its start";
    return std::nullopt;
}

std::optional<ImageHeader> bmp(std::string_view b) {
    const std::int32_t header = le32(b, 14);
    if (header == 12) return raster(ImageKind::Bmp, le16(b, 18), le16(b, 20));  // the old OS/2 header
    // A negative height marks rows stored top first, so -480 means 480 rows. Widening to 64 bits
    // first lets even the lowest 32-bit value be negated.
    const std::int64_t w = le32(b, 18), h = le32(b, 22);
    return raster(ImageKind::Bmp, static_cast<double>(std::llabs(w)), static_cast<double>(std::llabs(h)));
}

bool space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The attributes of one tag: `name="value"` or `name='value'`.
std::vector<std::pair<std::string_view, std::string_view>> attributes(std::string_view tag) {
    // Keys and values are views into the tag, valid only while the caller's bytes are.
    std::vector<std::pair<std::string_view, std::string_view>> out;
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && space(tag[i])) ++i;
        const std::size_t name = i;
        while (i < tag.size() && !space(tag[i]) && tag[i] != '=') ++i;
        const std::string_view key = tag.substr(name, i - name);
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') {
            ++i;
            continue;
        }
        ++i;
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i++];
        const std::size_t end = tag.find(quote, i);
        if (end == std::string_view::npos) break;
        out.emplace_back(key, tag.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

// A length as the SVG rasteriser reads it, in pixels at 96 per inch: "640", "640px", "3in", "2.5cm".
// nullopt for a percentage or nothing readable: the rasteriser then takes the viewBox.
std::optional<double> svg_length(std::string_view v) {
    while (!v.empty() && space(v.front())) v.remove_prefix(1);
    // strtod needs a terminating zero, which a view does not promise; the cap keeps the copy small
    // however long the attribute is.
    const std::string text(v.substr(0, 64));
    char* end = nullptr;
    const double n = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    const std::string_view unit(end);
    auto is = [&](const char* u) { return unit.substr(0, 2) == u; };
    if (is("%")) return std::nullopt;
    // For example 36pt is 36 * 96 / 72 = 48 pixels.
    if (is("pt")) return n * 96.0 / 72.0;
    if (is("pc")) return n * 96.0 / 6.0;
    if (is("mm")) return n * 96.0 / 25.4;
    if (is("cm")) return n * 96.0 / 2.54;
    if (is("in")) return n * 96.0;
    if (is("em")) return n * 12.0;  // the rasteriser's default font size
    if (is("ex")) return n * 12.0 * 0.52;
    // Pixels: "640", "640px" and any suffix not matched above.
    return n;
}

// "min-x min-y width height", by spaces or commas.
std::optional<std::pair<double, double>> view_box(std::string_view v) {
    const std::string text(v.substr(0, 256));
    const char* p = text.c_str();
    double n[4];
    // All four numbers must be readable although only the last two are returned: "0 0 24 12" gives
    // 24 and 12, "24 12" gives nothing.
    for (double& x : n) {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        char* end = nullptr;
        x = std::strtod(p, &end);
        if (end == p) return std::nullopt;
        p = end;
    }
    return std::pair{n[2], n[3]};
}

// An SVG starts with markup: a byte-order mark and spaces, then declarations and comments, then its
// <svg> root. Bytes of anything else before it mean it is not an SVG, whatever tag it holds further on.
std::optional<ImageHeader> svg(std::string_view b, std::string& why) {
    if (b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
    std::size_t i = 0;
    for (;;) {
        while (i < b.size() && space(b[i])) ++i;
        if (i >= b.size() || b[i] != '<') {
            why = "not a PNG, JPEG, GIF, BMP or SVG image";
            return std::nullopt;
        }
        const std::string_view rest = b.substr(i);
        std::string_view closer;
        if (rest.substr(0, 4) == "<!--") closer = "-->";
        else if (rest.substr(0, 2) == "<?") closer = "?>";
        else if (rest.substr(0, 2) == "<!") closer = ">";
        else break;
        const std::size_t end = rest.find(closer);
        if (end == std::string_view::npos) {
            why = "an SVG without a complete <svg> tag near its start";
            return std::nullopt;
        }
        // Moves past the closer, so each turn advances and the loop ends.
        i += end + closer.size();
    }
    const std::string_view rest = b.substr(i);
    const std::size_t close = rest.find('>');
    // The character after "<svg" must end the name, so a longer tag name that merely begins with
    // it is refused.
    if (rest.substr(0, 4) != "<svg" || close == std::string_view::npos || close < 4 ||
        !(space(rest[4]) || rest[4] == '>' || rest[4] == '/')) {
        why = close == std::string_view::npos && rest.substr(0, 4) == "<svg" ? "an SVG without a complete <svg> tag near its start"
                                                                              : "not a PNG, JPEG, GIF, BMP or SVG image";
        return std::nullopt;
    }
    std::optional<double> w, h;
    std::optional<double> box_w, box_h;
    // When an attribute is repeated, the last one wins.
    for (auto [k, v] : attributes(rest.substr(4, close - 4))) {
        if (k == "width") w = svg_length(v);
        else if (k == "height") h = svg_length(v);
        else if (k == "viewBox")
            if (auto box = view_box(v)) {
                box_w = box->first;
                box_h = box->second;
            }
    }
    // As the rasteriser does: a missing or zero length is the viewBox's.
    if (!w || *w == 0) w = box_w;
    if (!h || *h == 0) h = box_h;
    if (!w || !h) {
        why = "an SVG with neither a width and height nor a viewBox, so its size is unknown";
        return std::nullopt;
    }
    // strtod also accepts "inf" and "nan", and a negative length is not replaced by the viewBox;
    // all of them end here.
    if (!(std::isfinite(*w) && std::isfinite(*h) && *w > 0 && *h > 0)) {
        why = "an SVG whose width or height is not a positive number";
        return std::nullopt;
    }
    return ImageHeader{ImageKind::Svg, *w, *h};
}

std::string too_large(double w, double h) {
    // Casting a double beyond the range of uint64_t is undefined, so huge SVG sizes get words
    // instead.
    auto shown = [](double v) { return v >= 1e15 ? std::string("more than 10^15") : std::to_string(static_cast<std::uint64_t>(v)); };
    return "the image claims " + shown(w) + " x " + shown(h) + " pixels; at most " + std::to_string(kMaxImageSide) +
           " a side and " + std::to_string(kMaxImagePixels) + " in all are decoded";
}

}  // namespace

std::optional<ImageHeader> read_header(std::string_view b, std::string& why) {
    // Each length test covers the furthest byte its format's fixed fields need, here the height at
    // 20 to 23. Shorter data falls through to svg().
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR")
        return raster(ImageKind::Png, be32(b, 16), be32(b, 20));
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) return jpeg(b, why);
    if (b.size() >= 13 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return gif(b, why);
    if (b.size() >= 26 && b.substr(0, 2) == "BM") return bmp(b);
    return svg(b, why);
}

std::optional<ImageSize> decoded_size(const ImageHeader& header, float scale, std::string& why) {
    double w = header.width, h = header.height;
    if (header.kind == ImageKind::Svg) {
        // A scale within about 0.001 of 1 counts as unscaled. A width of 24.6 gives 25 unscaled,
        // but at 1.5 it gives 24 * 1.5 = 36.
        const bool scaled = std::abs(scale - 1.0f) > 1e-3f;
        // Unscaled, the rasteriser rounds its size up; scaled, the loader truncates it, then scales.
        if (!scaled) {
            w = std::ceil(w);
            h = std::ceil(h);
        } else {
            w = std::max(1.0, std::round(std::trunc(w) * scale));
            h = std::max(1.0, std::round(std::trunc(h) * scale));
        }
    }
    // Tested before the casts below, so the values fit 32 bits. Exactly 8192 x 8192 passes.
    if (w > kMaxImageSide || h > kMaxImageSide || w * h > static_cast<double>(kMaxImagePixels)) {
        why = too_large(w, h);
        return std::nullopt;
    }
    // Catches raster headers that claim a zero side; SVG sizes from read_header() have been raised
    // to at least 1 above.
    if (w < 1 || h < 1) {
        why = "the image claims " + std::to_string(static_cast<std::uint64_t>(w)) + " x " +
              std::to_string(static_cast<std::uint64_t>(h)) + " pixels";
        return std::nullopt;
    }
    return ImageSize{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

std::string check_size(ImageSize s) {
    // Only upper limits are tested here: 0 x 0 passes, and decoded_size() is what refuses it.
    if (s.width > kMaxImageSide || s.height > kMaxImageSide ||
        static_cast<std::uint64_t>(s.width) * s.height > kMaxImagePixels)
        return too_large(s.width, s.height);
    return {};
}

}  // namespace platform
