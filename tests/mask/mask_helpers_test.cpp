// The components around the mask: the manager that names one mask, the disk loader and the random painter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "common/missing_lines.h"
#include "engine/core/log.h"
#include "game/mask/LoadImageFromDisk.h"
#include "game/mask/OverrideTestForUI.h"
#include "game/mask/QuorinMaskingManager.h"
#include "game/mask/RandomPainter.h"
#include "mask/mask_world.h"

namespace {

namespace fs = std::filesystem;
using game::QuorinMasking;
using mask_test::MaskSpec;
using mask_test::MaskWorld;

// A throw-away data folder with a file or two in it.
struct DataFolder {
    // The process id keeps test processes running side by side apart, and the test name separates
    // tests within one process. current_test_info() is null outside a running test, so a
    // DataFolder has to be created from a test body, not as a global.
    fs::path root = fs::temp_directory_path() / ("mendery-mask-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Whatever an earlier run left under the same name is removed first, so a test that expects a
    // missing file cannot find an old one. Screenshots is made here even for tests that write
    // nothing, which gives the "a folder is not a file" row a real folder to name.
    DataFolder() {
        fs::remove_all(root);
        fs::create_directories(root / "Screenshots");
    }
    ~DataFolder() { fs::remove_all(root); }
    void write(const fs::path& rel, const std::string& bytes) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
};

// A tiny stand-in format: "IMG w h" then w·h·4 bytes.
std::shared_ptr<engine::Texture> decode_test_image(const fs::path& file, std::string& error) {
    // A file that cannot be opened reads as an empty string, which then fails the header check
    // below as an unknown format.
    std::ifstream in(file, std::ios::binary);
    const std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int w = 0, h = 0, used = 0;
    // %n stores how many characters were read but does not add to sscanf's result, so 2 means both
    // sizes were found. The sizes are looked at only after that, and zero or negative ones are
    // refused before they are used in arithmetic.
    if (std::sscanf(s.c_str(), "IMG %d %d%n", &w, &h, &used) != 2 || w <= 0 || h <= 0) {
        error = "unknown image format";
        return nullptr;
    }
    // The extra 1 is the newline between header and pixels. For "IMG 4 4\nabc" the header takes 7
    // characters, so 7 + 1 + 64 = 72 bytes are needed and the 11 present are reported as
    // truncated.
    if (s.size() < std::size_t(used) + 1 + std::size_t(w) * h * 4) {
        error = "truncated";
        return nullptr;
    }
    auto t = std::make_shared<engine::Texture>(w, h);
    std::copy(s.begin() + used + 1, s.begin() + used + 1 + std::ptrdiff_t(w) * h * 4, t->pixels().begin());
    return t;
}

// Each pixel has a different value per channel, so a test can tell from the first byte, 10, that
// these pixels replaced the dirt, whose red is 120.
std::string test_image(int w, int h, std::uint8_t alpha) {
    std::string s = "IMG " + std::to_string(w) + " " + std::to_string(h) + "\n";
    for (int i = 0; i < w * h; ++i) s += std::string{char(10), char(20), char(30), char(alpha)};
    return s;
}

TEST(MaskDiskPath, StaysInsideTheDataFolder) {
    DataFolder data;
    data.write("Screenshots/a.png", "x");
    // The folder is a sibling of the data folder, so the link made next has a real target outside
    // it. A check on the path's text alone would let "escape/file.png" through.
    fs::create_directories(data.root.parent_path() / "outside-mask-test");
    std::error_code ec;
    fs::create_directory_symlink(data.root.parent_path() / "outside-mask-test", data.root / "escape", ec);
    struct Row {
        const char* path;
        bool allowed;
    };
    const Row rows[] = {
        {"Screenshots/a.png", true},
        {"Screenshots/./a.png", true},
        {"Screenshots/missing.png", true},  // inside; that it is missing is reported later
        {"../secret.png", false},
        {"Screenshots/../../secret.png", false},
        {"Screenshots/../a.png", false},  // any ".." is refused, even one that would come back
        {"/etc/passwd", false},
        {"", false},
        {"escape/file.png", false},  // a link that points out of the folder
    };
    for (const Row& r : rows) {
        std::string why;
        const auto p = game::path_inside(data.root, r.path, why);
        EXPECT_EQ(p.has_value(), r.allowed) << r.path << ": " << why;
        if (!r.allowed) {
            EXPECT_FALSE(why.empty()) << r.path;
        }
    }
    // The link goes before its target, and fs::remove takes away the link itself without following
    // it.
    fs::remove(data.root / "escape", ec);
    fs::remove_all(data.root.parent_path() / "outside-mask-test", ec);
}

// Member order matters: data comes first, so its folder exists when the constructor hands it to
// the loader, and mw comes last, so the world is torn down while the folder is still there.
struct LoaderWorld {
    DataFolder data;
    QuorinMasking* mask = nullptr;
    game::LoadImageFromDisk* loader = nullptr;
    std::unique_ptr<MaskWorld> mw;

    explicit LoaderWorld(std::string image_path) {
        // The disk access is shared by every LoadImageFromDisk, so it is set before the world is
        // built and reset in the destructor. Otherwise a later test would inherit a folder that
        // has been deleted.
        game::LoadImageFromDisk::set_disk_access({data.root, decode_test_image});
        mw = std::make_unique<MaskWorld>([&](MaskWorld& w) {
            MaskSpec s;
            s.image = mask_test::dirt(16, 16);
            mask = &w.add_mask(s);
            auto& mgr = w.world.create_object("Masks").add_component<game::QuorinMaskingManager>();
            mgr.QuorinMaskingReference = mask->ref_as<QuorinMasking>();
            loader = &w.world.create_object("Loader").add_component<game::LoadImageFromDisk>();
            loader->imageFolder = image_path;
        });
    }
    ~LoaderWorld() { game::LoadImageFromDisk::set_disk_access({}); }
    // The key is held for one frame and up for the next, so a second call would count as a new
    // press.
    void press_f9() {
        mw->world.input().feed_key(engine::Key::F9, true);
        mw->step();
        mw->world.input().feed_key(engine::Key::F9, false);
        mw->step();
    }
};

TEST(MaskDiskLoad, F9LoadsTheFileAsTheNewClearingImage) {
    LoaderWorld lw("Screenshots/screenshot.png");
    // The file is written after the world has been built, so it can only have come in through the
    // key press.
    lw.data.write("Screenshots/screenshot.png", test_image(8, 4, 0));
    EXPECT_EQ(lw.loader->mobilePaint.get(), lw.mask);
    lw.press_f9();
    EXPECT_EQ(lw.mask->texWidth(), 8);
    EXPECT_EQ(lw.mask->texHeight(), 4);
    // All 8 x 4 pixels of the file have alpha 0, hence 32.
    EXPECT_EQ(game::count_transparent(lw.mask->pixels()), 32);
    EXPECT_EQ(lw.mask->clearPixels()[0], 10);
}

TEST(MaskDiskLoad, BadFilesAreReportedByNameAndLeaveTheMaskAsItWas) {
    struct Row {
        const char* path;
        const char* contents;  // nullptr: no file
        const char* reason;
    };
    const Row rows[] = {
        {"Screenshots/screenshot.png", nullptr, "no such file"},
        {"Screenshots/screenshot.png", "GIF89a....", "not a readable image (unknown image format)"},
        {"Screenshots/screenshot.png", "IMG 4 4\nabc", "not a readable image (truncated)"},
        {"../../etc/passwd", nullptr, "the path leaves the data folder"},
        {"Screenshots", nullptr, "no such file"},  // a folder is not a file
    };
    for (const Row& r : rows) {
        // Each row gets its own world and folder, so neither a file nor a changed mask carries
        // over to the next row.
        LoaderWorld lw(r.path);
        if (r.contents) lw.data.write(r.path, r.contents);
        engine::LogCapture log;
        EXPECT_FALSE(lw.loader->LoadImageAsCanvas()) << r.path;
        EXPECT_TRUE(log.contains(std::string("LoadImageFromDisk: cannot load '") + r.path + "'")) << r.path;
        EXPECT_TRUE(log.contains(r.reason)) << r.path << " / " << r.reason;
        // The 16 is the width of the dirt image the mask was built with. The readable header of
        // the truncated file says 4, so a canvas resized before the pixels were checked would show
        // here.
        EXPECT_EQ(lw.mask->texWidth(), 16) << r.path;
    }
}

TEST(MaskManager, WithoutAReferenceItSaysSoAndTheHelpersHaveNoMask) {
    missing_lines::Expected log;
    game::RandomPainter* painter = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        auto& o = w.world.create_object("Masks");
        o.add_component<game::QuorinMaskingManager>();
        painter = &w.world.create_object("Painter").add_component<game::RandomPainter>();
    });
    // The manager still registers itself as the instance. Only the mask it should hand out is
    // absent, and the painter copes with that.
    EXPECT_TRUE(log.contains("No QuorinMasking assigned at Masks"));
    EXPECT_TRUE(game::QuorinMaskingManager::instance);
    EXPECT_FALSE(game::QuorinMaskingManager::quorinMasking);
    mw.step(3);  // nothing to paint on, nothing breaks
    EXPECT_FALSE(painter->mobilePaint);
}

TEST(MaskRandomPainter, ScribblesOnTheManagersMaskEveryFrame) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        // Without an image the canvas takes the fixed size set below and starts opaque white,
        // which the alpha scan at the end relies on.
        s.image = nullptr;
        s.setup = [](QuorinMasking& q) {
            q.overrideResolution = true;
            q.overrideWidth = 1920;
            q.overrideHeight = 1080;
        };
        m = &w.add_mask(s);
        auto& mgr = w.world.create_object("Masks").add_component<game::QuorinMaskingManager>();
        mgr.QuorinMaskingReference = m->ref_as<QuorinMasking>();
        w.world.create_object("Painter").add_component<game::RandomPainter>();
    });
    mw.step(40);
    EXPECT_EQ(m->brushSize, 1);  // left at 1 after the line
    EXPECT_EQ(m->brushSizeDiv4(), 0);
    // Random colours: some stamps cleared alpha, the kept count still agrees with a scan.
    const auto& c = m->canvas();
    EXPECT_EQ(c.transparent_count(), c.full_scan_transparent());
    std::size_t changed = 0;
    // Starting at byte 3 in steps of 4 visits the alpha bytes only. They all began at 255, so any
    // other value is the painter's work.
    for (std::size_t i = 3; i < m->pixels().size(); i += 4) changed += m->pixels()[i] != 255;
    EXPECT_GT(changed, 0u);
}

TEST(MaskOverride, OverrideTestForUIIsAMaskLikeAnyOther) {
    game::OverrideTestForUI* m = nullptr;
    // The object is put together by hand because add_mask would attach a plain QuorinMasking. 2.56
    // units at 100 px per unit give 256 px for 256 texels, the one-to-one scale that texel()
    // assumes.
    MaskWorld mw([&](MaskWorld& w) {
        auto& o = w.world.create_object("UiMask");
        o.set_layer(mask_test::kPaintLayer);
        o.add_component<engine::MeshFilter>().mesh().size = {2.56f, 2.56f};
        o.add_component<engine::MeshRenderer>().material().set_main_texture(mask_test::dirt(256, 256));
        o.add_component<engine::MeshCollider>();
        m = &o.add_component<game::OverrideTestForUI>();
        m->paintLayerMask = 1 << mask_test::kPaintLayer;
    });
    mw.press(mw.texel(128, 128));
    EXPECT_EQ(mask_test::alpha_at(*m, 128, 128), 0);
}

}  // namespace
