// The SDL renderer against the engine's conventions: texture rows bottom-up, screen y up, explicit uploads,
// text inside its rectangle with its alignment; and the loaders' sizes and errors.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/asset_store.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine_types.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/sdl/display.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "platform_test_util.h"

namespace {

using engine::Color32;
using platform_test::TempDir;

struct Shot {
    platform::SurfacePtr surface;
    // Steps by pitch because rows may be padded, and by 4 bytes a pixel, which holds because
    // shoot() converts to a 32-bit format. Coordinates are not checked against the picture's size.
    Color32 at(int x, int y) const {  // top-left origin, as image viewers show it
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        Uint8 r, g, b, a;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), surface->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }
};

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : h(options()) {}
    // Static because it is called while the fixture is still being built, to initialise the
    // harness.
    static platform::HarnessOptions options() {
        platform::HarnessOptions o;
        o.install_build_list = false;
        return o;
    }
    void SetUp() override {
        auto& cam = h.world().create_object("Main Camera");
        cam.set_tag("MainCamera");
        cam.set_position({0, 0, -10});
        cam.add_component<engine::Camera>().set_clear_color({0, 0, 0, 1});
    }

    // Takes the picture through a PNG on disk, so the tests judge what a saved screenshot holds.
    // Taking it also draws, which is why tests can call this without running a frame and then read
    // the renderer's statistics for that draw. The file is overwritten by the next shot, but each
    // Shot owns its pixels. Failures use EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Shot shoot() {
        const auto file = dir / "shot.png";
        EXPECT_TRUE(h.screenshot(file));
        platform::SurfacePtr s(IMG_Load(file.string().c_str()));
        EXPECT_TRUE(s);
        return Shot{platform::SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0))};
    }

    TempDir dir;
    platform::Harness h;
};

// Quadrants of a 4 x 4 texture: rows 0-1 are the bottom.
std::shared_ptr<engine::Texture> quadrants() {
    auto t = std::make_shared<engine::Texture>(4, 4, "quadrants");
    // Point filtering keeps the enlarged quadrants in flat colours; blending would mix them near
    // their borders and exact comparisons could fail.
    t->set_filter(engine::FilterMode::Point);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Pixel (0, 0) comes out blue as bottom left, and (3, 3) green as top right.
            const bool top = y >= 2, right = x >= 2;
            t->set_pixel(x, y, top ? (right ? Color32{0, 255, 0, 255} : Color32{255, 0, 0, 255})
                                   : (right ? Color32{255, 255, 0, 255} : Color32{0, 0, 255, 255}));
        }
    t->apply();
    return t;
}

TEST_F(RenderTest, TextureRowsRunBottomUpAndUploadsFollowApply) {
    auto tex = quadrants();
    auto& o = h.world().create_object("Picture");
    o.set_local_scale({200, 200, 1});  // 4 px at 100 px per unit: 8 units, 800 screen pixels
    o.add_component<engine::SpriteRenderer>().set_sprite(engine::Sprite::from_texture(tex, "quadrants"));
    h.frame();

    // The picture is centred on (960, 540) and covers x 560 to 1360 and y 140 to 940. The points
    // at 760 and 1160 across, 340 and 740 down, are the middles of the quadrants, far from any
    // edge.
    Shot s = shoot();
    EXPECT_EQ(s.surface->w, 1920);
    EXPECT_EQ(s.surface->h, 1080);
    EXPECT_EQ(s.at(760, 340), (Color32{255, 0, 0, 255}));     // top left
    EXPECT_EQ(s.at(1160, 340), (Color32{0, 255, 0, 255}));    // top right
    EXPECT_EQ(s.at(760, 740), (Color32{0, 0, 255, 255}));     // bottom left
    EXPECT_EQ(s.at(1160, 740), (Color32{255, 255, 0, 255}));  // bottom right
    EXPECT_EQ(s.at(100, 100), (Color32{0, 0, 0, 255}));       // the camera's clear colour

    // Pixels written without apply() stay off screen; apply() uploads them once.
    tex->fill({255, 255, 255, 255});
    shoot();
    // The count belongs to the latest draw and is not a running total: it is 1 for the shot after
    // apply() and 0 again for the one after that.
    EXPECT_EQ(h.runtime().renderer().stats().uploads, 0);
    EXPECT_EQ(shoot().at(760, 340), (Color32{255, 0, 0, 255}));
    tex->apply();
    s = shoot();
    EXPECT_EQ(h.runtime().renderer().stats().uploads, 1);
    EXPECT_EQ(s.at(760, 340), (Color32{255, 255, 255, 255}));
    shoot();
    EXPECT_EQ(h.runtime().renderer().stats().uploads, 0);
}

TEST_F(RenderTest, SpriteColourTintsAndSortingOrderStacks) {
    // Multiplying white by a tint gives the tint itself, so the screen can be compared with the
    // sprite's colour exactly.
    auto white = std::make_shared<engine::Texture>(4, 4, "white");
    white->fill({255, 255, 255, 255});
    white->apply();
    auto add = [&](const char* name, float x, int order, engine::Color c) {
        auto& o = h.world().create_object(name);
        o.set_position({x, 0, 0});
        o.set_local_scale({100, 100, 1});
        auto& sr = o.add_component<engine::SpriteRenderer>();
        sr.set_sprite(engine::Sprite::from_texture(white, "white"));
        sr.set_color(c);
        sr.set_sorting_order(order);
    };
    // At 400 pixels wide, Front covers x 860 to 1260 and Back 660 to 1060, so they share 860 to
    // 1060. Front is created first, so plain creation order would put Back over it; only the
    // sorting order brings it to the top.
    add("Front", 1, 5, {1, 0, 0, 1});
    add("Back", -1, 0, {0, 0, 1, 1});
    Shot s = shoot();
    EXPECT_EQ(s.at(960 + 100, 540), (Color32{255, 0, 0, 255}));  // only the front one
    EXPECT_EQ(s.at(960, 540), (Color32{255, 0, 0, 255}));        // overlap: front wins
    EXPECT_EQ(s.at(960 - 150, 540), (Color32{0, 0, 255, 255}));
}

// Dark pixels in a band of rows; their mean column.
struct Ink {
    int count = 0;
    double mean_x = 0;
};
// The band runs from y0 up to but not including y1, over the full 1920 columns. Red alone is
// tested, which is enough for black text on white.
Ink ink(const Shot& s, int y0, int y1) {
    Ink k;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 1920; ++x)
            if (s.at(x, y).r < 128) {
                ++k.count;
                k.mean_x += x;
            }
    // A band without ink keeps a mean of 0 instead of dividing by zero, so the count has to be
    // checked before the mean says anything.
    if (k.count) k.mean_x /= k.count;
    return k;
}

TEST_F(RenderTest, TextDrawsInsideItsRectangleWithItsAlignment) {
    // The fixture clears to black, which would all count as ink.
    h.world().find("Main Camera")->get_component<engine::Camera>()->set_clear_color({1, 1, 1, 1});
    auto& canvas = h.world().create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    auto label = [&](const char* name, float y, engine::TextAlignment a) {
        auto& o = h.world().create_object(name, &canvas);
        o.set_local_position({0, y, 0});
        // 1600 wide and centred on a 1920 screen, the rectangle runs from x 160 to 1760. Its
        // height of 120 gives 60 rows either side of its middle.
        o.add_component<engine::RectTransform>().set_size_delta({1600, 120});
        auto& t = o.add_component<engine::Text>();
        t.set_text("Mendery");
        t.set_font_size(80);
        t.set_color({0, 0, 0, 1});
        t.set_alignment(a);
    };
    // Canvas units are screen pixels here: y 0 is the screen's middle row, up is up.
    label("Left", 200, engine::TextAlignment::MiddleLeft);
    label("Right", -200, engine::TextAlignment::MiddleRight);
    Shot s = shoot();
    // Up is positive on the canvas but rows count downwards: y 200 is row 540 - 200 = 340, and y
    // -200 is row 740. The third band lies between the two rectangles and catches text that spills
    // out of either.
    const Ink left = ink(s, 340 - 60, 340 + 60), right = ink(s, 740 - 60, 740 + 60), elsewhere = ink(s, 420, 660);
    EXPECT_GT(left.count, 1000);
    EXPECT_GT(right.count, 1000);
    EXPECT_EQ(elsewhere.count, 0);
    // Centred text would have its mean near 960, so a bound of 560 here and 1360 for the other
    // label tells the alignments apart.
    EXPECT_LT(left.mean_x, 160 + 400);   // near the rectangle's left edge (x 160)
    EXPECT_GT(right.mean_x, 1760 - 400);  // near its right edge (x 1760)
}

TEST_F(RenderTest, LoadersGiveDesignSizesAndNameMissingFiles) {
    engine::AssetStore& assets = h.world().assets();
    auto play = assets.get<engine::Sprite>("ui/button_play");
    ASSERT_TRUE(play);
    EXPECT_NEAR(play->world_size().x, 3.2f, 1e-3f);  // 320 px wide at 100 px per unit
    // The same name asked for as a texture gives the picture itself, measured in pixels, where the
    // sprite is measured in world units.
    auto tex = assets.get<engine::Texture>("ui/button_play");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 320);
    EXPECT_TRUE(tex->readable());
    // The middle of the play button is opaque, its corner clear.
    EXPECT_EQ(tex->get_pixel(160, 160).a, 255);
    EXPECT_EQ(tex->get_pixel(0, 0).a, 0);

    auto clip = assets.get<engine::AudioClip>("tap");
    ASSERT_TRUE(clip);
    // Loose limits that catch an empty clip or a misread length without tying the test to the
    // exact sound.
    EXPECT_GT(clip->length(), 0.01f);
    EXPECT_LT(clip->length(), 5.0f);

    EXPECT_TRUE(assets.load("font", "DejaVu Sans"));
    EXPECT_TRUE(assets.load("font", "DejaVuSansMono"));

    // Capturing starts after the loads that succeed, so the lines checked below come from the
    // failing ones.
    engine::LogCapture log;
    EXPECT_FALSE(assets.load("font", "No Such Font"));
    EXPECT_FALSE(assets.load("font", "../../etc/passwd"));
    EXPECT_FALSE(assets.get<engine::Sprite>("ui/no_such_picture"));
    // The message has to give both file types that would have served, so that a missing picture
    // can be supplied as either.
    EXPECT_TRUE(log.contains("sprites/ui/no_such_picture.svg (or .png)")) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_FALSE(assets.get<engine::AudioClip>("no_such_sound"));
    EXPECT_TRUE(log.contains("no_such_sound.wav"));

    // A file that is there but is no picture.
    TempDir art;
    // Both kinds of file exist under the name and neither can be read, so this is a reading error,
    // not a missing file, and the message names the svg.
    art.write("sprites/broken.svg", "this is not svg");
    art.write("sprites/broken.png", "nor png");
    platform::HarnessOptions o;
    o.assets = platform::AssetPaths::at(art.path());
    o.install_build_list = false;
    // A second harness with its own asset folder, so "broken" is looked up there. The capture
    // above still hears it, as the log does not belong to one harness.
    platform::Harness other(o);
    EXPECT_FALSE(other.world().assets().get<engine::Sprite>("broken"));
    EXPECT_TRUE(log.contains("Cannot read image " + (art / "sprites/broken.svg").string()));
}

}  // namespace
