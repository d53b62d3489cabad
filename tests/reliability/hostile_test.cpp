// Files written to hurt: scenes nested or expanded past any sense, numbers and strings out of bounds,
// images that claim gigabytes. Each is a clear fault naming where it is, never a crash, a hang or a
// sanitizer report.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "engine/core/log.h"
#include "platform/sdl/asset_loaders.h"
#include "reliability_util.h"

namespace {

using namespace reliability_test;

// Builds scenes, images and special files that break a limit, and checks how the game reports
// them. Small builders make the JSON and the image bytes, and tables pair each input with a part
// of the expected message. Scene cases run the game as a separate process, once with --validate
// and once as a headless start on that scene. Image cases call the texture loader inside the test
// process and read its reason from a captured log; special files go through both the loader and
// --validate. Each test fills its own scratch folder before the game or the loader runs.
std::string deep_children(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return R"({"objects": [)" + s + "]}";
}

// The component's JSON goes in as it stands, on a root object named O, which is the name the
// expected faults give.
std::string one_component(const std::string& component) {
    return R"({"objects": [{"name": "O", "components": [)" + component + "]}]}";
}

// Puts the component on a child of a Canvas, so faults name the object by its path, Canvas/Label.
// The Text and Image rows of the integer fields use it.
std::string in_canvas(const std::string& component) {
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Label", "components": [)" +
           component + "]}]}]}";
}

// The function runs inside the test, on that test's empty folder, so rows cannot disturb one
// another. The fault is searched for as a substring in the output of both the check and the game's
// start, so it has to be text that the two share.
struct HostileScene {
    const char* name;
    std::function<void(const TempDir&)> make;  // writes scenes/hostile.json and whatever it needs
    std::string fault;                          // a part of the expected fault line
};

void PrintTo(const HostileScene& c, std::ostream* os) { *os << c.name; }

// Each row is meant to meet one limit and stay under the others. With 80 nested objects the file
// has 2 + 80 * 2 + 1 = 163 levels of arrays and objects, under the 200 allowed, so the limit of 64
// nested objects is the one that answers; 10000 levels meet the limit of 200 first. When a limit
// changes, check the sizes here as well as the messages.
const HostileScene kScenes[] = {
    {"ObjectsNested10000Deep", [](const TempDir& d) { d.write("scenes/hostile.json", deep_children(10000)); },
     "hostile.json: arrays and objects nested deeper than 200 levels"},
    {"ObjectsNested80Deep", [](const TempDir& d) { d.write("scenes/hostile.json", deep_children(80)); },
     "hostile.json: object \"N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N\": field \"children\": objects nested deeper than 64 levels"},
    {"ArraysNested10000DeepInAField",
     [](const TempDir& d) {
         // As many closing brackets as opening ones keep the JSON well formed, so depth is its
         // only fault.
         d.write("scenes/hostile.json", R"({"objects": [{"name": "A", "components": [{"type": "Image", "color": )" +
                                            std::string(10000, '[') + std::string(10000, ']') + "}]}]}");
     },
     "hostile.json: arrays and objects nested deeper than 200 levels"},
    {"IncludesThatDoubleTwentyThreeTimes",
     [](const TempDir& d) {
         // Each of f0 to f22 includes the next file twice, so a full expansion would place f23
         // 2^23 = 8388608 times out of 24 tiny files. Counted depth first, the 1001st include is
         // an f22 named by an f21, which is why the fault names f21.json.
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
         // A flat list, with neither depth nor includes to stop it earlier. Indexes start at 0, so
         // the first object past the limit of 20000 is objects[20000], the one named O20000.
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
    // Includes name files inside the scenes folder, and only regular files are read.
    {"IncludeOfAnAbsolutePath",
     [](const TempDir& d) { d.write("scenes/hostile.json", R"({"objects": [{"name": "K", "include": "/proc/kmsg"}]})"); },
     "hostile.json: object \"K\": field \"include\": include \"/proc/kmsg\" is an absolute path"},
    {"IncludeUpOutOfTheFolder",
     [](const TempDir& d) {
         // The target exists and is a well-formed scene, so the fault can come only from where it
         // lies, not from a missing or broken file.
         d.write("outside.json", R"({"objects": [{"name": "Secret"}]})");
         d.write("scenes/hostile.json", R"({"objects": [{"include": "../outside.json"}]})");
     },
     "hostile.json: field \"include\": include \"../outside.json\" leads outside"},
    {"IncludeThroughALinkOutOfTheFolder",
     [](const TempDir& d) {
         d.write("outside.json", R"({"objects": [{"name": "Secret"}]})");
         // The folder has to exist before the link, since create_symlink makes no parent folders.
         fs::create_directories(d / "scenes");
         // The include's own text, link.json, has neither a leading slash nor dots: only following
         // the link shows that it leaves the folder.
         fs::create_symlink(d / "outside.json", d / "scenes/link.json");
         d.write("scenes/hostile.json", R"({"objects": [{"name": "L", "include": "link.json"}]})");
     },
     "hostile.json: object \"L\": field \"include\": include \"link.json\" leads outside"},
    // A level's own folder is as closed as the scenes folder.
    {"IncludeThroughALinkOutOfALevelFolder",
     [](const TempDir& d) {
         d.write("outside.json", R"({"objects": [{"name": "Secret"}]})");
         fs::create_directories(d / "levels/lvl");
         // The same trick through the levels folder, which lies beside scenes in the assets.
         fs::create_symlink(d / "outside.json", d / "levels/lvl/link.json");
         d.write("scenes/hostile.json", R"({"objects": [{"name": "L", "include": "levels/lvl/link.json"}]})");
     },
     "hostile.json: object \"L\": field \"include\": include \"levels/lvl/link.json\" leads outside"},
    {"IncludeOfALinkToAKernelFile",
     [](const TempDir& d) {
         fs::create_directories(d / "scenes");
         // The expected message is about the place and not the kind of file, so the place has to
         // be checked first.
         fs::create_symlink("/proc/kmsg", d / "scenes/kmsg.json");
         d.write("scenes/hostile.json", R"({"objects": [{"include": "kmsg.json"}]})");
     },
     "include \"kmsg.json\" leads outside"},
    {"IncludeOfAFifo",
     [](const TempDir& d) {
         d.write("scenes/hostile.json", R"({"objects": [{"name": "F", "include": "fifo.json"}]})");
         // Comes after the write above, which has made the scenes folder that mkfifo needs.
         // ASSERT_EQ is allowed here because the lambda returns nothing.
         ASSERT_EQ(mkfifo((d / "scenes/fifo.json").c_str(), 0600), 0);
     },
     "fifo.json: cannot read the file: is a FIFO, not a regular file"},
    {"SceneThatIsAFifo", [](const TempDir& d) {
         // The scene itself is the FIFO, so no write has made the folder yet.
         fs::create_directories(d / "scenes");
         ASSERT_EQ(mkfifo((d / "scenes/hostile.json").c_str(), 0600), 0);
     },
     "hostile.json: cannot read the file: is a FIFO, not a regular file"},
    {"AThousandIncludesOfFourteenMegabytes",
     [](const TempDir& d) {
         // 14u << 20 is 14680064 bytes. Two copies make 29360128, under the limit of 33554432, and
         // the third goes past it. The file is small enough to be read alone, so the fault depends
         // on repeats being counted.
         d.write("scenes/big.json", R"({"comment": ")" + std::string(14u << 20, 'x') + R"(", "objects": [{"name": "B"}]})");
         std::string s = R"({"objects": [)";
         // Exactly 1000 includes, which the limit on included files still allows, so the byte
         // limit is the one that answers.
         for (int i = 0; i < 1000; ++i) s += std::string(i ? "," : "") + R"({"name": "I)" + std::to_string(i) + R"(", "include": "big.json"})";
         d.write("scenes/hostile.json", s + "]}");
     },
     "big.json: the scene reads more than 33554432 bytes of files (includes and prefabs expanded, repeats counted)"},
    // Integer fields, each with its bound.
    {"FontSizeOfThirtyThousand",
     [](const TempDir& d) { d.write("scenes/hostile.json", in_canvas(R"({"type": "Text", "text": "x", "fontSize": 30000})")); },
     "object \"Canvas/Label\": field \"Text.fontSize\": the integer 30000 is out of range (1 to 1080)"},
    {"MaxParticlesOfTwoToTheThirtyOne",
     [](const TempDir& d) { d.write("scenes/hostile.json", one_component(R"({"type": "ParticleSystem", "maxParticles": 2147483647})")); },
     "object \"O\": field \"ParticleSystem.maxParticles\": the integer 2147483647 is out of range (0 to 10000)"},
    {"BurstCountOfTwoToTheThirtyOne",
     [](const TempDir& d) { d.write("scenes/hostile.json", one_component(R"({"type": "ParticleSystem", "burstCount": 2147483647, "playOnAwake": true})")); },
     "object \"O\": field \"ParticleSystem.burstCount\": the integer 2147483647 is out of range (0 to 10000)"},
    {"NegativeBurstCount",
     [](const TempDir& d) { d.write("scenes/hostile.json", one_component(R"({"type": "ParticleSystem", "burstCount": -1})")); },
     "field \"ParticleSystem.burstCount\": the integer -1 is out of range (0 to 10000)"},
    {"SortingOrderOfAMillion",
     [](const TempDir& d) { d.write("scenes/hostile.json", one_component(R"({"type": "SpriteRenderer", "sortingOrder": 1000000})")); },
     "field \"SpriteRenderer.sortingOrder\": the integer 1000000 is out of range (-32768 to 32767)"},
    {"FillOriginPastItsCorners",
     [](const TempDir& d) { d.write("scenes/hostile.json", in_canvas(R"({"type": "Image", "fillOrigin": 7})")); },
     "field \"Image.fillOrigin\": the integer 7 is out of range (0 to 3)"},
    {"LayerOfNinetyNine", [](const TempDir& d) { d.write("scenes/hostile.json", R"({"objects": [{"name": "O", "layer": 99}]})"); },
     "object \"O\": field \"layer\": the integer 99 is out of range (0 to 31)"},
    {"AnyOtherIntegerPastAMillion",
     [](const TempDir& d) { d.write("scenes/hostile.json", one_component(R"({"type": "QuorinMasking", "paintLayerMask": 2000000000})")); },
     "field \"QuorinMasking.paintLayerMask\": the integer 2000000000 is out of range (-1000000 to 1000000)"},
    {"BrushSizeOfAMillion",
     [](const TempDir& d) { d.write("scenes/hostile.json", one_component(R"({"type": "QuorinMasking", "brushSize": 999999})")); },
     "field \"QuorinMasking.brushSize\": the integer 999999 is out of range (0 to 999)"},
};

class Hostile : public ::testing::TestWithParam<HostileScene> {};

// Checking the file alone, and booting the game on it: both end with the fault, in time.
TEST_P(Hostile, SceneIsAFaultNamingWhereItIs) {
    TempDir dir;
    GetParam().make(dir);
    // The scratch folder takes the place of the game's assets, and only the named scene is
    // checked.
    const Outcome check = mendery({"--assets", dir.path().string(), "--validate", "hostile.json"}, dir);
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find(GetParam().fault), std::string::npos) << check.output.substr(0, 2000);

    fs::create_directory_symlink(fs::path(MENDERY_ASSETS_DIR) / "sprites", dir / "sprites");
    // The build list has the hostile scene as its single entry, so the game starts on it.
    dir.write("scenes/build.json", R"({"build": [{"name": "0.Hostile", "file": "hostile.json"}]})");
    // No --frames bounds this run: it has to end by itself, with status 1, because the scene fails
    // to load.
    const Outcome game = mendery({"--headless", "--assets", dir.path().string(), "--data-dir", (dir / "data").string()}, dir);
    EXPECT_EQ(game.status, 1) << game.output.substr(0, 2000);
    EXPECT_NE(game.output.find(GetParam().fault), std::string::npos) << game.output.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Files, Hostile, ::testing::ValuesIn(kScenes), [](const auto& info) { return std::string(info.param.name); });

// Most significant byte first, as PNG stores its numbers: 65535 gives 00 00 FF FF. The braces
// build the string from single characters, so zero bytes are kept.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string png_claiming(std::uint32_t w, std::uint32_t h) {
    // Signature, an IHDR with the claimed size and no real data behind it: 74 bytes in all.
    std::string s = "\x89PNG\r\n\x1a\n";
    // The 13 bytes of the header are two sides of four bytes each and five bytes of format. The
    // explicit length 5 matters, as a string made from the bare literal would stop at its first
    // zero. The checksum is just zero, so the size has to be reported without a valid one.
    s += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5) + be32(0);
    s += be32(0) + "IDAT" + be32(0);
    // Up to here there are 8 bytes of signature, 25 of IHDR and 12 of IDAT, 45 in all; 74 - 45 -
    // 12 = 17 zeros leave room for the 12 bytes of IEND. The subtraction is unsigned, so chunks
    // that grow past 62 bytes would make it wrap.
    s += std::string(74 - s.size() - 12, '\0') + be32(0) + "IEND" + be32(0);
    return s;
}

// The attributes go into the root tag as they stand; an empty string leaves an image that states
// no size at all.
std::string svg_tag(const std::string& attributes) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + attributes + R"(><rect width="10" height="10"/></svg>)";
}

// Least significant byte first, as GIF and BMP store their sides: 40000 is 0x9C40 and gives 40 9C.
// Anything above 16 bits is dropped.
std::string le16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A screen of one size and a first image of another, no colour table, no pixels.
std::string gif_with_image(std::uint32_t screen_w, std::uint32_t screen_h, std::uint32_t w, std::uint32_t h) {
    std::string s = "GIF89a" + le16(screen_w) + le16(screen_h) + std::string("\0\0\0", 3);
    // With a block in between, the image's size is not at a fixed place after the screen's, and a
    // reader has to step over the extension to find it.
    s += std::string("\x21\xf9\x04\0\0\0\0\0", 8);  // a graphic control extension first
    // The image's own corner and sides. The table gives a screen of 10 x 10 and an image of 40000
    // x 40000, so a check of the screen alone would let it pass.
    s += "\x2c" + le16(0) + le16(0) + le16(w) + le16(h) + std::string("\0\x02\0;", 4);
    return s;
}

// The 12-byte header of old BMPs, whose sides are 16 bits.
std::string bmp_core(std::uint32_t w, std::uint32_t h) {
    std::string s = "BM" + std::string(12, '\0');
    // The leading 12 is the header's own size and tells this layout from the later ones with
    // 32-bit sides. Read in that way, two sides of 20000 would give a width of 20000 + 20000 *
    // 65536 = 1310740000.
    s += std::string("\x0c\0\0\0", 4) + le16(w) + le16(h) + le16(1) + le16(24);
    return s + std::string(64, '\0');
}

// The bytes are a std::string because they may hold zeros. The extension only names the file and
// need not agree with the content, as the PNM row saved as .png shows.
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
    // The loader returns just null on failure and gives its reason in the log, so the capture has
    // to be in place before the call.
    engine::LogCapture log;
    EXPECT_EQ(platform::load_texture_file(file, 1.0f), nullptr);
    EXPECT_TRUE(log.contains(file.string())) << file;
    EXPECT_TRUE(log.contains(GetParam().fault)) << GetParam().fault;
}

// Physical units count 96 pixels to the inch: 300in is 28800, 300cm is 300 / 2.54 * 96 = 11338.6,
// rounded to 11339, and 10cm becomes 378. A percentage gives no size of its own, so the viewBox
// decides. The PNM row holds an svg tag inside another format, and the comment row hides a 1 x 1
// tag before the real one: searching the bytes for the first svg tag would misjudge both.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileImages,
    ::testing::Values(HostileImage{"Png65535Square", png_claiming(65535, 65535), ".png", "claims 65535 x 65535 pixels"},
                      HostileImage{"Png20000Square", png_claiming(20000, 20000), ".png", "claims 20000 x 20000 pixels"},
                      HostileImage{"PngTallStrip", png_claiming(1, 1u << 30), ".png", "claims 1 x 1073741824 pixels"},
                      HostileImage{"Gif", std::string("GIF89a\xff\xff\xff\xff", 10) + std::string(20, '\0'), ".gif",
                                   "claims 65535 x 65535 pixels"},
                      HostileImage{"Svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"></svg>)",
                                   ".svg", "claims 100000 x 100000 pixels"},
                      HostileImage{"NoKnownFormat", std::string(100, '\x07'), ".png", "not a PNG, JPEG, GIF, BMP or SVG"},
                      // Sizes that lie: the decoder would make something else of them than the header check read.
                      HostileImage{"SvgSizedByViewBoxOnly", svg_tag(R"(viewBox="0 0 30000 30000")"), ".svg",
                                   "claims 30000 x 30000 pixels"},
                      HostileImage{"SvgInInches", svg_tag(R"(width="300in" height="300in")"), ".svg", "claims 28800 x 28800 pixels"},
                      HostileImage{"SvgInCentimetres", svg_tag(R"(width="300cm" height="10cm")"), ".svg", "claims 11339 x 378 pixels"},
                      HostileImage{"SvgPercentFallsToViewBox", svg_tag(R"(width="100%" height="100%" viewBox="0 0 9000 10")"),
                                   ".svg", "claims 9000 x 10 pixels"},
                      HostileImage{"SvgWithoutAnySize", svg_tag(""), ".svg", "neither a width and height nor a viewBox"},
                      HostileImage{"SvgNegative", svg_tag(R"(width="-5" height="10")"), ".svg", "not a positive number"},
                      HostileImage{"PnmNamedPngWithAnSvgTagInside",
                                   "P6\n30000 30000\n255\n" + svg_tag(R"(width="10" height="10")") + std::string(900, '\0'), ".png",
                                   "not a PNG, JPEG, GIF, BMP or SVG"},
                      HostileImage{"SvgAfterACommentHidingATag",
                                   "<!-- <svg width=\"1\" height=\"1\"> -->" + svg_tag(R"(width="20000" height="1")"), ".svg",
                                   "claims 20000 x 1 pixels"},
                      HostileImage{"GifWhoseImageOutgrowsItsScreen", gif_with_image(10, 10, 40000, 40000), ".gif",
                                   "claims 40000 x 40000 pixels"},
                      HostileImage{"BmpWithTheOldSmallHeader", bmp_core(20000, 20000), ".bmp", "claims 20000 x 20000 pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using namespace reliability_test;

// The same art checked where it is read: by --validate, by a scene's load, and by the warm-up of the raster
// cache, which rasterises every sprite whether a scene uses it or not.
TEST(HostileArt, IsAFaultInTheCheckAndTheLoadAndNoCrashInTheWarmUp) {
    TempDir dir;
    dir.write("sprites/big.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30000 30000"><rect width="30000" height="30000"/></svg>)");
    // No scene names this one, so only the warm-up comes across it.
    dir.write("sprites/inches.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="300in" height="300in"><rect width="9" height="9"/></svg>)");
    dir.write("sprites/small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1cm" height="1cm"><rect width="9" height="9"/></svg>)");
    // Sprites are named without folder or extension: big stands for sprites/big.svg.
    dir.write("scenes/uses.json", R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "big"}]}]})");
    dir.write("scenes/plain.json", R"({"objects": [{"name": "B", "components": [{"type": "SpriteRenderer", "sprite": "small"}]}]})");

    const Outcome check = mendery({"--assets", dir.path().string(), "--validate", "uses.json"}, dir);
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find("big.svg: the image claims 30000 x 30000 pixels"), std::string::npos) << check.output;

    dir.write("scenes/build.json", R"({"build": [{"name": "0.Uses", "file": "uses.json"}]})");
    const Outcome load = mendery({"--headless", "--assets", dir.path().string(), "--data-dir", (dir / "data").string()}, dir);
    EXPECT_EQ(load.status, 1) << load.output;
    EXPECT_NE(load.output.find("big.svg: the image claims 30000 x 30000 pixels"), std::string::npos) << load.output;

    // Replaces the list, so the game now starts on the scene with the small sprite while the two
    // oversized files stay in the sprites folder for the warm-up to meet.
    dir.write("scenes/build.json", R"({"build": [{"name": "0.Plain", "file": "plain.json"}]})");
    // Nothing fails in this run, so --frames has to end it. The cache folder is new and empty, so
    // no sprite can come from an earlier run's cache.
    const Outcome warm = mendery({"--headless", "--assets", dir.path().string(), "--data-dir", (dir / "data").string(),
                                  "--cache-dir", (dir / "cache").string(), "--frames", "30"},
                                 dir);
    EXPECT_EQ(warm.status, 0) << warm.output;
}

}  // namespace

namespace {

using namespace reliability_test;

// A field name of megabytes is named by its start and its length, not repeated in full.
TEST(HostileNames, AreShortenedInFaultLines) {
    TempDir dir;
    // 5u << 20 is 5242880 bytes. The expected message counts 5242886, because the field is named
    // with its component and the prefix Image. adds six.
    const std::string name(5u << 20, 'n');
    dir.write("scenes/hostile.json", R"({"objects": [{"name": "O", "components": [{"type": "Image", ")" + name + R"(": 1}]}]})");
    const Outcome check = mendery({"--assets", dir.path().string(), "--validate", "hostile.json"}, dir);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find("... (5242886 bytes)"), std::string::npos) << check.output.substr(0, 3000);
    // Finding the shortened name does not rule out the full one elsewhere in the output; the bound
    // on the whole output does.
    EXPECT_LT(check.output.size(), 20000u);
}

}  // namespace

namespace {

using namespace reliability_test;

// The folder of the path exists when the function is called, but the path itself must not: mkfifo
// and create_symlink both fail on a name already taken.
struct SpecialArt {
    const char* name;
    std::function<void(const fs::path& at)> make;  // puts something that is not a plain file at `at`
    const char* fault;
};

void PrintTo(const SpecialArt& c, std::ostream* os) { *os << c.name; }

class SpecialArtFiles : public ::testing::TestWithParam<SpecialArt> {};

// Refused at once with what it is, by the loader and by --validate: never waited on, never read for ever.
TEST_P(SpecialArtFiles, AreRefusedWithoutBlocking) {
    TempDir dir;
    fs::create_directories(dir / "sprites");
    const fs::path art = dir / "sprites/odd.svg";
    GetParam().make(art);
    {
        engine::LogCapture log;
        // Runs in the test process itself, so a loader that opened the FIFO or read the device to
        // its end would hang this test and not a child process.
        EXPECT_EQ(platform::load_texture_file(art), nullptr);
        EXPECT_TRUE(log.contains("Cannot read image " + art.string() + ": " + GetParam().fault)) << GetParam().fault;
    }
    dir.write("scenes/uses.json", R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "odd"}]}]})");
    // The run gets 20 seconds, so a check that blocks on the file shows up as a failure.
    const Outcome check = mendery({"--assets", dir.path().string(), "--validate", "uses.json"}, dir, std::chrono::seconds(20));
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find(GetParam().fault), std::string::npos) << check.output;
}

// The links are followed, and the fault describes what they lead to. /dev/zero never reaches an
// end, so reading until the end of the file would not stop. Files under /proc report themselves as
// regular, so the file type alone cannot catch the last row and its place has to be looked at too.
INSTANTIATE_TEST_SUITE_P(
    Files, SpecialArtFiles,
    ::testing::Values(SpecialArt{"Fifo", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
                                 "is a FIFO, not a regular file"},
                      SpecialArt{"LinkToAnEndlessDevice", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
                                 "is a character device, not a regular file"},
                      SpecialArt{"LinkToAKernelFile", [](const fs::path& at) { fs::create_symlink("/proc/self/status", at); },
                                 "is a kernel file (under /proc or /sys), not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
