// Files written to hurt: scenes nested or expanded past any sense, numbers and strings out of bounds,
// images that claim gigabytes. Each is a clear fault naming where it is, never a crash, a hang or a
// sanitizer report.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "platform/sdl/asset_loaders.h"
#include "reliability_util.h"

namespace {

using namespace reliability_test;

// Each level adds an object and an array to the JSON nesting. Depth 80 gives 2 + 160 + 1 = 163
// levels, under the parser's 200, so that scene gets as far as the separate limit of 64 nested
// objects; depth 10000 stops at the parser's limit.
std::string deep_children(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return R"({"objects": [)" + s + "]}";
}

// The scene is made by a function, not held as text, because it may need several files and each
// test has its own scratch folder.
struct HostileScene {
    const char* name;
    std::function<void(const TempDir&)> make;  // writes scenes/hostile.json and whatever it needs
    std::string fault;                          // a part of the expected fault line
};

void PrintTo(const HostileScene& c, std::ostream* os) { *os << c.name; }

// The rows come in near pairs that reach different checks. A scale of 1e9 fails the general range
// of numbers, while 1e4 passes that and fails the limit on scales. The expected text includes the
// object's full path, such as Canvas/Huge, so a fault that names just the last object fails the
// test.
const HostileScene kScenes[] = {
    {"ObjectsNested10000Deep", [](const TempDir& d) { d.write("scenes/hostile.json", deep_children(10000)); },
     "hostile.json: arrays and objects nested deeper than 200 levels"},
    {"ObjectsNested80Deep", [](const TempDir& d) { d.write("scenes/hostile.json", deep_children(80)); },
     "hostile.json: object \"N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N\": field \"children\": objects nested deeper than 64 levels"},
    {"ArraysNested10000DeepInAField",
     [](const TempDir& d) {
         // The nesting sits inside a component's field, where the object limit doesn't count it,
         // so the limit on JSON depth has to catch it.
         d.write("scenes/hostile.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "color": )" +
                                            std::string(10000, '[') + std::string(10000, ']') + "}]}]}");
     },
     "hostile.json: arrays and objects nested deeper than 200 levels"},
    {"IncludesThatDoubleTwentyThreeTimes",
     [](const TempDir& d) {
         // Each file includes the next one twice, so 24 tiny files would place f23.json 2^23 =
         // 8,388,608 times. No file includes itself, directly or through others, so a check for
         // cycles wouldn't stop this; a count of placements does.
         for (int i = 0; i < 23; ++i)
             d.write("scenes/f" + std::to_string(i) + ".json",
                     R"({"objects": [{"include": "f)" + std::to_string(i + 1) + R"(.json"}, {"include": "f)" +
                         std::to_string(i + 1) + R"(.json"}]})");
         d.write("scenes/f23.json", R"({"objects": [{"name": "Leaf"}]})");
         d.write("scenes/hostile.json", R"({"objects": [{"include": "f0.json"}]})");
     },
     "f21.json: field \"include\": the scene places more than 1000 included files (repeats counted)"},
    {"ThirtyThousandObjects",
     [](const TempDir& d) {
         std::string s = R"({"objects": [)";
         // A comma goes before each object but the first. Indexes start at 0, so the expected
         // objects[20000] is the 20,001st object, the first one over the limit.
         for (int i = 0; i < 30000; ++i) s += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + "\"}";
         d.write("scenes/hostile.json", s + "]}");
     },
     "hostile.json: field \"objects[20000]\": the scene holds more than 20000 objects"},
    {"ScaleOfABillion", [](const TempDir& d) { d.write("scenes/hostile.json", R"({"objects": [{"name": "Big", "scale": 1e9}]})"); },
     "hostile.json: object \"Big\": field \"scale\": the number 1000000000.0 is out of range"},
    {"ScaleOfTenThousand",
     [](const TempDir& d) { d.write("scenes/hostile.json", R"({"objects": [{"name": "Big", "scale": [1, 1e4]}]})"); },
     "hostile.json: object \"Big\": field \"scale\": a scale of 10000"},
    {"PositionPastAFloat",
     [](const TempDir& d) { d.write("scenes/hostile.json", R"({"objects": [{"name": "Far", "position": [1e300, 0]}]})"); },
     "object \"Far\": field \"position\": the number 1e+300 is out of range"},
    {"SizeOfAMillionAndMore",
     [](const TempDir& d) {
         d.write("scenes/hostile.json",
                 R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Huge", "components": [{"type": "RectTransform", "sizeDelta": [5e7, 10]}]}]}]})");
     },
     "object \"Canvas/Huge\": field \"RectTransform.sizeDelta\": the number 50000000.0 is out of range"},
    {"LabelOfAHundredThousandCharacters",
     [](const TempDir& d) {
         d.write("scenes/hostile.json",
                 R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Label", "components": [{"type": "Text", "text": ")" +
                     std::string(100000, 'x') + R"("}]}]}]})");
     },
     "object \"Canvas/Label\": field \"Text.text\": a string of 100000 bytes"},
};

class Hostile : public ::testing::TestWithParam<HostileScene> {};

// Checking the file alone, and booting the game on it: both end with the fault, in time.
TEST_P(Hostile, SceneIsAFaultNamingWhereItIs) {
    TempDir dir;
    // Has to come before both runs, as it writes the scene they read.
    GetParam().make(dir);
    const Outcome check = mendery({"--assets", dir.path().string(), "--validate", "hostile.json"}, dir);
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find(GetParam().fault), std::string::npos) << check.output.substr(0, 2000);

    // The scratch folder serves as the whole asset root, so the real sprites are linked in for the
    // boot. When TempDir cleans up, remove_all deletes the link itself and doesn't follow it into
    // the real assets.
    fs::create_directory_symlink(fs::path(MENDERY_ASSETS_DIR) / "sprites", dir / "sprites");
    // Makes the hostile scene the only one in the build list, so booting has to load it.
    dir.write("scenes/build.json", R"({"build": [{"name": "0.Hostile", "file": "hostile.json"}]})");
    const Outcome game = mendery({"--headless", "--assets", dir.path().string(), "--data-dir", (dir / "data").string()}, dir);
    EXPECT_EQ(game.status, 1) << game.output.substr(0, 2000);
    // The output is cut to 2000 characters in failure messages, since a fault may quote very long
    // paths or text.
    EXPECT_NE(game.output.find(GetParam().fault), std::string::npos) << game.output.substr(0, 2000);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, Hostile, ::testing::ValuesIn(kScenes), [](const auto& info) { return std::string(info.param.name); });

// Big-endian, the byte order of PNG: 65535 becomes 00 00 FF FF. The braces build the string from a
// list of chars, so zero bytes are kept.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string png_claiming(std::uint32_t w, std::uint32_t h) {
    // Signature, an IHDR with the claimed size and no real data behind it: 74 bytes in all.
    std::string s = "\x89PNG\r\n\x1a\n";
    // 13 is the length of the IHDR data: 4 bytes of width, 4 of height and the 5 that follow.
    // Those 5 need the explicit length, or the string would end at the first zero byte. The
    // checksums are left at zero.
    s += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5) + be32(0);
    s += be32(0) + "IDAT" + be32(0);
    // Pads to the fixed total: 8 for the signature, 25 for IHDR and 12 for IDAT make 45, so 74 -
    // 45 - 12 leaves 17 zero bytes before the 12 of IEND.
    s += std::string(74 - s.size() - 12, '\0') + be32(0) + "IEND" + be32(0);
    return s;
}

// bytes is a std::string because the images contain zero bytes, which a C string would cut short.
struct HostileImage {
    const char* name;
    std::string bytes;
    const char* ext;
    std::string fault;
};

void PrintTo(const HostileImage& c, std::ostream* os) { *os << c.name; }

class HostileImages : public ::testing::TestWithParam<HostileImage> {};

// Refused from the header, before a byte is allocated for the pixels.
TEST_P(HostileImages, AreRefusedBeforeDecoding) {
    TempDir dir;
    const fs::path file = dir.write(std::string("image") + GetParam().ext, GetParam().bytes);
    // Has to exist before the load, whose messages it is there to catch.
    engine::LogCapture log;
    // A refusal is a null texture plus a log line, not an exception. The log must name both the
    // file and the reason.
    EXPECT_EQ(platform::load_texture_file(file, 1.0f), nullptr);
    EXPECT_TRUE(log.contains(file.string())) << file;
    EXPECT_TRUE(log.contains(GetParam().fault)) << GetParam().fault;
}

// At four bytes a pixel, 20000 x 20000 is 1.6 GB, and 1 x 2^30 is exactly 2^32 bytes, which wraps
// to 0 in 32-bit arithmetic. The GIF's four FF bytes are its width and height, 16 bits each. The
// last row has a .png name but no known signature, so the content has to decide and not the
// extension.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileImages,
    ::testing::Values(HostileImage{"Png65535Square", png_claiming(65535, 65535), ".png", "claims 65535 x 65535 pixels"},
                      HostileImage{"Png20000Square", png_claiming(20000, 20000), ".png", "claims 20000 x 20000 pixels"},
                      HostileImage{"PngTallStrip", png_claiming(1, 1u << 30), ".png", "claims 1 x 1073741824 pixels"},
                      HostileImage{"Gif", std::string("GIF89a\xff\xff\xff\xff", 10) + std::string(20, '\0'), ".gif",
                                   "claims 65535 x 65535 pixels"},
                      HostileImage{"Svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"></svg>)",
                                   ".svg", "claims 100000 x 100000 pixels"},
                      HostileImage{"NoKnownFormat", std::string(100, '\x07'), ".png", "not a PNG, JPEG, GIF, BMP or SVG"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
