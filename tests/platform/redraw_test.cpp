// Drawing only what changed: a still frame draws nothing, a changed one only around what changed, and the
// picture built up that way is the picture of a whole redraw, pixel for pixel. Textures uploaded by the
// rectangles their owner reports; rasterised sprites kept on disk, damaged entries made again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <fstream>

#include "engine/assets/asset_store.h"
#include "engine/core/engine_types.h"
#include "engine/render/camera.h"
#include "engine/render/render_list.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/sdl/asset_loaders.h"
#include "platform/sdl/display.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/raster_warmer.h"
#include "platform_test_util.h"

namespace {

using platform_test::TempDir;

// Moves, turns, recolours or relabels its object on a schedule of frames.
class Wander : public engine::Component {
public:
    int frame = 0;
    int kind = 0;
    void update() override {
        ++frame;
        engine::GameObject& o = object();
        switch (kind) {
            case 0: o.set_local_position(o.local_position() + engine::Vec3{0.037f * std::sin(frame * 0.3f), 0.021f, 0}); break;
            case 1: o.set_local_rotation(o.local_rotation() + 3.3f); break;
            case 2:
                if (frame % 7 == 0) o.set_active(false);
                break;
            case 3:
                if (auto* t = o.get_component<engine::Text>()) t->set_text("Score " + std::to_string(frame / 3));
                break;
            case 5: {  // pulses, as a level-complete star does
                const float k = 1 + 0.25f * std::sin(frame * 0.5f);
                o.set_local_scale({k, k, 1});
                break;
            }
            case 4: {  // pulses and fades, as a tap hint does
                const float k = 1 + 0.2f * std::sin(frame * 0.5f);
                o.set_local_scale({k, k, 1});
                if (auto* sr = o.get_component<engine::SpriteRenderer>()) sr->set_color({1, 1, 1, 0.5f + 0.4f * std::cos(frame * 0.4f)});
                break;
            }
        }
    }
};

class RedrawTest : public ::testing::Test {
protected:
    RedrawTest() : h(options()) {}
    static platform::HarnessOptions options() {
        platform::HarnessOptions o;
        o.install_build_list = false;
        o.draw_frames = true;
        return o;
    }
    void SetUp() override {
        engine::register_engine_types();
        auto& cam = h.world().create_object("Main Camera");
        cam.set_tag("MainCamera");
        cam.set_position({0, 0, -10});
        cam.add_component<engine::Camera>().set_clear_color({0.2f, 0.3f, 0.4f, 1});
    }
    platform::ListRenderer& renderer() { return h.runtime().renderer(); }
    // The offscreen picture as it stands.
    std::vector<std::uint32_t> picture() {
        platform::SurfacePtr s = h.runtime().display().read_pixels();
        std::vector<std::uint32_t> px(static_cast<std::size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(px.data() + static_cast<std::size_t>(y) * s->w, static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                        static_cast<std::size_t>(s->w) * 4);
        return px;
    }
    // Pixels that differ from a whole redraw of the same frame.
    long differs_from_whole_redraw() {
        const auto built = picture();
        renderer().invalidate();
        h.runtime().draw();
        const auto whole = picture();
        long n = 0;
        for (std::size_t i = 0; i < built.size(); ++i) n += built[i] != whole[i];
        return n;
    }
    engine::GameObject& sprite(const char* name, const char* art, engine::Vec3 at, int kind) {
        auto& o = h.world().create_object(name);
        o.set_position(at);
        o.add_component<engine::SpriteRenderer>().set_sprite(h.world().assets().get<engine::Sprite>(art));
        o.add_component<Wander>().kind = kind;
        return o;
    }

    platform::Harness h;
};

TEST_F(RedrawTest, StillFramesDrawNothingAndChangedOnesOnlyAroundTheChange) {
    sprite("Star", "ui/star_full", {-3, 0, 0}, -1);
    sprite("Lock", "ui/lock", {3, 0, 0}, -1);
    h.frames(2);
    EXPECT_EQ(renderer().stats().redrawn_pixels, 0);
    EXPECT_FALSE(h.runtime().draw());

    // Moving one sprite redraws its old and new place, a small part of the screen.
    h.get("Lock").set_position({3.2f, 0.1f, 0});
    EXPECT_TRUE(h.runtime().draw());
    EXPECT_FALSE(renderer().stats().whole);
    EXPECT_GT(renderer().stats().redrawn_pixels, 0);
    EXPECT_LT(renderer().stats().redrawn_pixels, 1920 * 1080 / 10);
    EXPECT_EQ(differs_from_whole_redraw(), 0);
}

// Items that show nothing (scaled flat, clear, or off screen) draw nothing however they keep changing, and
// one that comes back into view is drawn again where it shows.
TEST_F(RedrawTest, ItemsThatShowNothingCostNoFrame) {
    struct Case {
        const char* what;
        engine::Vec3 at, scale;
        float alpha;
    };
    const Case cases[] = {
        {"scaled flat", {0, 0, 0}, {1, 0, 1}, 1},
        {"scaled to a line", {0, 0, 0}, {0, 1, 1}, 1},
        {"clear", {0, 0, 0}, {1, 1, 1}, 0},
        {"off screen", {40, 0, 0}, {1, 1, 1}, 1},
    };
    sprite("Still", "ui/lock", {3, 0, 0}, -1);
    for (const Case& c : cases) {
        auto& o = sprite(c.what, "ui/splash_logo", c.at, 1);  // keeps turning
        o.set_local_scale(c.scale);
        o.get_component<engine::SpriteRenderer>()->set_color({1, 1, 1, c.alpha});
        h.frames(2);
        for (int f = 0; f < 10; ++f) {
            h.frame();
            EXPECT_EQ(renderer().stats().redrawn_pixels, 0) << c.what << ", frame " << f;
        }
        // In view again, it is drawn.
        o.set_position({0, 0, 0});
        o.set_local_scale({1, 1, 1});
        o.get_component<engine::SpriteRenderer>()->set_color({1, 1, 1, 1});
        h.frame();
        EXPECT_GT(renderer().stats().redrawn_pixels, 0) << c.what;
        EXPECT_EQ(differs_from_whole_redraw(), 0) << c.what;
        o.set_active(false);
        h.frame();
    }
}

// A picture shown at another size keeps its scaled copy while it stays on screen, however long nothing
// draws over it: a whole redraw later (a window exposed) scales nothing again.
TEST_F(RedrawTest, ScaledCopiesStayWhileTheirItemIsOnScreen) {
    auto& big = sprite("Big", "ui/lock", {-4, 0, 0}, -1);
    big.set_local_scale({1.7f, 1.3f, 1});
    sprite("Mover", "ui/star_full", {5, 2, 0}, 0);  // keeps drawing far from it
    h.frames(2);
    for (int f = 0; f < 90; ++f) h.frame();
    EXPECT_FALSE(renderer().stats().whole);
    renderer().invalidate();
    h.frame();
    EXPECT_TRUE(renderer().stats().whole);
    EXPECT_EQ(renderer().stats().rescaled, 0);
    EXPECT_EQ(differs_from_whole_redraw(), 0);
}

// A picture shown larger than the screen (a background zoomed in) is scaled straight in, every time: only
// its part on screen is sampled, and no copy of all of it is made. It looks as a renderer making copies
// draws it.
TEST_F(RedrawTest, APictureLargerThanTheScreenIsScaledStraightIn) {
    auto& back = sprite("Back", "ui/background_menu", {0.3f, -0.2f, 0}, -1);
    back.set_local_scale({2.6f, 2.6f, 1});
    for (int f = 0; f < 2; ++f) {
        renderer().invalidate();
        h.frame();
        EXPECT_EQ(renderer().stats().scaled_direct, 1);
        EXPECT_EQ(renderer().stats().rescaled, 0);
    }
    // SDL's software renderer without our blitter: the copies are made, then copied.
    platform::SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(other.get());
    ASSERT_TRUE(sdl);
    {
        platform::ListRenderer copies(sdl);
        engine::RenderList list;
        engine::build_render_list(h.world(), list);
        copies.draw(list);
        SDL_RenderFlush(sdl);
        EXPECT_EQ(copies.stats().rescaled, 1);
    }
    const auto mine = picture();
    long n = 0;
    for (int y = 0; y < 1080; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(other->pixels) + y * other->pitch);
        for (int x = 0; x < 1920; ++x) n += row[x] != mine[static_cast<std::size_t>(y) * 1920 + x];
    }
    EXPECT_EQ(n, 0);
    SDL_DestroyRenderer(sdl);
}

// Pictures whose size changes every frame are scaled straight into the picture instead of into a copy made
// for one frame, and come out as a renderer making copies draws them.
TEST_F(RedrawTest, PicturesChangingSizeEveryFrameAreScaledStraightIn) {
    sprite("Star", "ui/star_full", {-2, 0, 0}, 5);
    auto tex = std::make_shared<engine::Texture>(16, 8, "checks");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) tex->set_pixel(x, y, (x + y) % 2 ? engine::Color32{250, 40, 40, 255} : engine::Color32{20, 20, 200, 160});
    tex->set_filter(engine::FilterMode::Point);
    tex->apply();
    auto& checks = h.world().create_object("Checks");
    checks.set_position({3, 1, 0});
    checks.set_local_scale({9, 9, 1});
    checks.add_component<engine::SpriteRenderer>().set_sprite(engine::Sprite::from_texture(tex, "checks"));
    checks.add_component<Wander>().kind = 5;
    platform::SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(other.get());
    ASSERT_TRUE(sdl);
    h.frames(3);
    int straight = 0;
    for (int f = 0; f < 12; ++f) {
        h.frame();
        straight += renderer().stats().scaled_direct;
        // A renderer meeting the frame for the first time makes scaled copies.
        platform::ListRenderer fresh(sdl, 1.0f, other.get());
        engine::RenderList list;
        engine::build_render_list(h.world(), list);
        fresh.draw(list);
        EXPECT_EQ(fresh.stats().scaled_direct, 0);
        const auto mine = picture();
        long n = 0;
        for (int y = 0; y < 1080; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<std::uint8_t*>(other->pixels) + y * other->pitch);
            for (int x = 0; x < 1920; ++x) n += row[x] != mine[static_cast<std::size_t>(y) * 1920 + x];
        }
        ASSERT_EQ(n, 0) << "frame " << f;
    }
    EXPECT_GE(straight, 12);
    SDL_DestroyRenderer(sdl);
}

// Moving, turning, vanishing, pulsing and fading sprites, overlapping each other, and a changing label:
// after every frame the picture built from partial redraws is the whole picture.
TEST_F(RedrawTest, PartialRedrawsAddUpToTheWholePicture) {
    const char* art[] = {"ui/star_full", "ui/lock", "ui/button_round", "ui/icon_phone"};
    for (int i = 0; i < 12; ++i)
        sprite(("S" + std::to_string(i)).c_str(), art[i % 4], {-4.0f + 0.7f * i, -1.0f + 0.2f * (i % 5), 0}, i % 3);
    sprite("Hint", "ui/hand_pointer", {-1.5f, 0.4f, 0}, 4);
    sprite("Hint2", "ui/hand_pointer", {6.0f, -2.0f, 0}, 4);
    auto& canvas = h.world().create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::CanvasScaler>();
    auto& label = h.world().create_object("Label", &canvas);
    label.add_component<engine::RectTransform>().set_size_delta({400, 80});
    label.add_component<engine::Text>().set_text("Score");
    label.add_component<Wander>().kind = 3;
    h.frames(2);
    int partial = 0;
    for (int f = 0; f < 24; ++f) {
        // What vanished comes back, somewhere else by now.
        if (f % 5 == 4)
            for (int i = 2; i < 12; i += 3) h.get("S" + std::to_string(i)).set_active(true);
        h.frame();
        if (!renderer().stats().whole && renderer().stats().redrawn_pixels > 0) ++partial;
        if (f % 4 == 3) {
            ASSERT_EQ(differs_from_whole_redraw(), 0) << "frame " << f;
        }
    }
    EXPECT_GT(partial, 10);
}

// A still stack (background, dim, panel, title) under something that keeps moving: after a while the stack
// is composed once and copied from, and the picture stays the whole redraw's, also when a layer of the
// stack changes.
TEST_F(RedrawTest, AStillStackIsComposedOnceAndTheMovingPartDrawnOverIt) {
    auto& back = sprite("Back", "ui/background_menu", {0, 0, 0}, -1);
    back.set_local_scale({2, 2, 1});
    auto& dim = sprite("Dim", "ui/dim", {0, 0, 0}, -1);
    dim.set_local_scale({120, 70, 1});
    dim.get_component<engine::SpriteRenderer>()->set_color({1, 1, 1, 0.6f});
    sprite("Panel", "ui/panel", {0, 0, 0}, -1);
    sprite("Star", "ui/star_full", {-1, 0.5f, 0}, 4);  // pulses over the panel
    h.frames(45);
    EXPECT_GE(renderer().stats().base_items, 3u);
    EXPECT_FALSE(renderer().stats().whole);
    EXPECT_EQ(differs_from_whole_redraw(), 0);

    h.frames(45);
    ASSERT_GE(renderer().stats().base_items, 3u);
    // A layer of the stack moves: the base no longer holds and is let go.
    h.get("Panel").set_position({0.3f, 0, 0});
    h.frame();
    EXPECT_EQ(renderer().stats().base_items, 0u);
    EXPECT_EQ(differs_from_whole_redraw(), 0);
    h.frames(45);
    EXPECT_GE(renderer().stats().base_items, 3u);
    EXPECT_EQ(differs_from_whole_redraw(), 0);
}

// A changing texture shown as written (a mask) is drawn by the game straight from its pixels, nothing
// uploaded, and redrawn only around what changed; a renderer SDL draws for (a window's) uploads only the
// rectangles the owner reported.
TEST_F(RedrawTest, TextureChangesUploadOnlyTheReportedRectanglesAndShowThem) {
    auto tex = std::make_shared<engine::Texture>(512, 256, "board");
    tex->fill({200, 100, 50, 255});
    tex->set_filter(engine::FilterMode::Point);
    tex->set_shown_as_written(true);
    tex->apply();
    auto& o = h.world().create_object("Board");
    o.set_local_scale({2, 2, 1});  // drawn at twice its size
    o.add_component<engine::SpriteRenderer>().set_sprite(engine::Sprite::from_texture(tex, "board"));
    platform::SurfacePtr other(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(other.get());
    ASSERT_TRUE(sdl);
    {
        platform::ListRenderer by_sdl(sdl);
        engine::RenderList list;
        auto both = [&] {
            h.frame();
            engine::build_render_list(h.world(), list);
            by_sdl.draw(list);
        };
        both();
        both();
        // A first change makes it a changing texture; the next ones go by rectangle.
        for (int i = 0; i < 4; ++i) {
            engine::DirtyRegion part;
            for (int y = 10 * i; y < 10 * i + 16; ++y)
                for (int x = 100; x < 120; ++x) tex->set_pixel(x + 50 * i, y, {0, 0, 255, 128});
            part.add({100 + 50 * i, 10 * i, 20, 16});
            tex->apply(part);
            both();
            if (i > 0) {
                EXPECT_EQ(renderer().stats().uploaded_bytes, 0);
                EXPECT_EQ(by_sdl.stats().uploaded_bytes, 20 * 16 * 4);
                EXPECT_LT(renderer().stats().redrawn_pixels, 4 * (20 + 10) * (16 + 10) * 4);
            }
            EXPECT_EQ(differs_from_whole_redraw(), 0) << i;
        }
    }
    SDL_DestroyRenderer(sdl);
}

// ---- raster cache ----

TEST(RasterCache, KeepsPicturesWhileTheFileIsUnchangedAndRebuildsDamagedEntries) {
    TempDir dir;
    const auto svg = dir.write("dot.svg",
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="#f00"/></svg>)");
    platform::RasterCache cache(dir / "cache");
    EXPECT_EQ(cache.find(svg, 1), nullptr);
    auto pic = platform::load_texture_file(svg, 1);
    ASSERT_TRUE(pic);
    ASSERT_TRUE(cache.store(svg, 1, *pic));
    auto back = cache.find(svg, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 20);
    EXPECT_EQ(back->pixels(), pic->pixels());
    EXPECT_EQ(cache.find(svg, 2), nullptr);  // another scale is another entry

    // A damaged entry, in every way a write could be cut or a disk could fail, is not taken.
    const auto entry = cache.entry(svg, 1);
    std::string good;
    {
        std::ifstream in(entry, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[flipped.size() - 3] ^= 0x40;
    std::string huge = good;
    huge[12 + 8 + 4] = '\x7f';  // a width field far out of range
    const Damage cases[] = {{"empty", ""}, {"cut short", good.substr(0, good.size() / 2)}, {"one byte off", flipped},
                            {"longer", good + "x"}, {"bad size", huge}, {"not an entry", "hello"}};
    for (const auto& c : cases) {
        {
            std::ofstream out(entry, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        EXPECT_EQ(cache.find(svg, 1), nullptr) << c.what;
    }

    // An edited file does not match its old entry.
    {
        std::ofstream out(entry, std::ios::binary | std::ios::trunc);
        out << good;
    }
    ASSERT_TRUE(cache.find(svg, 1));
    dir.write("dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="12"><rect width="20" height="12" fill="#0f0"/></svg>)");
    EXPECT_EQ(cache.find(svg, 1), nullptr);
}

// A scripted run in a data folder keeps its rasterised sprites in the folder, and a second run reads them.
TEST(RasterCache, HeadlessRunsKeepSpritesInTheDataFolder) {
    TempDir data;
    auto boot = [&] {
        platform::HarnessOptions o;
        o.install_build_list = false;
        o.data_dir = data.path();
        return std::make_unique<platform::Harness>(o);
    };
    engine::register_engine_types();
    {
        auto h = boot();
        ASSERT_TRUE(h->world().assets().get<engine::Sprite>("ui/star_full"));
    }
    ASSERT_TRUE(std::filesystem::is_directory(data / "cache"));
    const auto entries = std::distance(std::filesystem::directory_iterator(data / "cache"), {});
    EXPECT_EQ(entries, 1);
    {
        auto h = boot();
        auto s = h->world().assets().get<engine::Sprite>("ui/star_full");
        ASSERT_TRUE(s);
        EXPECT_EQ(s->texture()->width(), 180);
    }
}

// A sprite read from the raster cache holds no pixels until drawn, lets them go again once uploaded, and
// shows the same picture as one rasterised and held in memory.
TEST_F(RedrawTest, CachedSpritesKeepTheirPixelsOnDiskAndDrawTheSame) {
    auto shown = h.world().assets().get<engine::Sprite>("ui/star_full");
    ASSERT_TRUE(shown);
    const engine::Texture& tex = *shown->texture();
    EXPECT_FALSE(tex.resident());
    sprite("Star", "ui/star_full", {-3, 0, 0}, 2);
    h.frame();
    EXPECT_FALSE(tex.resident());
    const auto from_disk = picture();

    // The same art held in memory, in the same place.
    auto held = platform::load_texture_file(platform::AssetPaths::built_in().sprites() / "ui/star_full.svg");
    ASSERT_TRUE(held);
    EXPECT_EQ(tex.pixels(), held->pixels());  // read back on demand
    h.world().find("Star")->get_component<engine::SpriteRenderer>()->set_sprite(engine::Sprite::from_texture(held, "held"));
    renderer().invalidate();
    h.runtime().draw();
    EXPECT_EQ(picture(), from_disk);
}

// Pictures a frame shows for the first time are read back side by side on the band threads, straight into
// the renderer's own copies: the engine's textures stay off memory, and the picture is the one the same art
// held in memory gives. A frame bringing in that many megabytes lets go at once of a picture it no longer
// shows, which would otherwise stay a couple of seconds.
TEST(RedrawReadAhead, PicturesShownForTheFirstTimeAreReadSideBySide) {
    engine::register_engine_types();
    platform::HarnessOptions o;
    o.install_build_list = false;
    o.draw_frames = true;
    o.band_threads = 2;
    platform::Harness h(o);
    auto& cam = h.world().create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.set_position({0, 0, -10});
    cam.add_component<engine::Camera>();
    auto place = [&](const std::string& name, const std::shared_ptr<engine::Sprite>& art, engine::Vec3 at) {
        auto& s = h.world().create_object(name);
        s.set_position(at);
        s.set_local_scale({0.6f, 0.6f, 1});
        s.add_component<engine::SpriteRenderer>().set_sprite(art);
        return &s;
    };
    engine::GameObject* old = place("Old", h.world().assets().get<engine::Sprite>("ui/button_round"), {0, 0, 0});
    h.frame();
    EXPECT_EQ(h.runtime().renderer().cached_textures(), 1u);
    old->set_active(false);

    const char* art[] = {"ui/background_menu", "ui/star_full", "ui/lock", "ui/icon_phone"};
    std::vector<engine::GameObject*> shown;
    for (int i = 0; i < 4; ++i)
        shown.push_back(place("S" + std::to_string(i), h.world().assets().get<engine::Sprite>(art[i]), {-4.0f + 2.5f * static_cast<float>(i), 0.5f, 0}));
    h.frame();
    EXPECT_EQ(h.runtime().renderer().cached_textures(), 4u);
    for (const char* a : art) EXPECT_FALSE(h.world().assets().get<engine::Sprite>(a)->texture()->resident()) << a;
    platform::SurfacePtr s = h.runtime().display().read_pixels();
    const std::vector<std::uint8_t> from_disk(static_cast<std::uint8_t*>(s->pixels), static_cast<std::uint8_t*>(s->pixels) + s->h * s->pitch);

    for (int i = 0; i < 4; ++i) {
        auto held = platform::load_texture_file(platform::AssetPaths::built_in().sprites() / (std::string(art[i]) + ".svg"));
        ASSERT_TRUE(held);
        shown[static_cast<std::size_t>(i)]->get_component<engine::SpriteRenderer>()->set_sprite(
            engine::Sprite::from_texture(held, art[i], h.world().assets().get<engine::Sprite>(art[i])->pixels_per_unit()));
    }
    h.runtime().renderer().invalidate();
    h.runtime().draw();
    platform::SurfacePtr again = h.runtime().display().read_pixels();
    const std::vector<std::uint8_t> held(static_cast<std::uint8_t*>(again->pixels),
                                         static_cast<std::uint8_t*>(again->pixels) + again->h * again->pitch);
    EXPECT_TRUE(held == from_disk);
}

TEST(RasterWarmer, MakesEveryMissingEntryOnceAndLeavesCurrentOnes) {
    TempDir dir;
    const auto a = dir.write("sprites/a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="8" height="4" fill="#f00"/></svg>)");
    const auto b = dir.write("sprites/sub/b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="6px" height="6px"><circle cx="3" cy="3" r="3"/></svg>)");
    dir.write("sprites/broken.svg", "not an svg");
    const platform::RasterCache cache(dir / "cache");
    {
        platform::RasterWarmer w(dir / "sprites", 1, cache);
        w.wait();
        EXPECT_TRUE(w.done());
        EXPECT_EQ(w.made(), 2u);
    }
    int width = 0, height = 0;
    ASSERT_TRUE(cache.peek(a, 1, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    ASSERT_TRUE(cache.peek(b, 1, width, height));
    EXPECT_EQ(width, 6);
    platform::RasterWarmer again(dir / "sprites", 1, cache);
    again.wait();
    EXPECT_EQ(again.made(), 0u);
}

}  // namespace
