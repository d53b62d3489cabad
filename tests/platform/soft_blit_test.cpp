// Our own software drawing: blending as straight alpha rounded to the nearest step on every width of row
// (the eight-, four- and one-pixel paths), copies that flip and clip, rotated copies that land where the
// turn puts them, and pictures that do not depend on the clip they were drawn under. The same scene drawn
// by it and by SDL's software renderer looks the same.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <random>
#include <vector>

#include "common/temp_dir.h"
#include "engine/assets/asset_store.h"
#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_list.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/sdl/band_pool.h"
#include "platform/sdl/display.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"
#include "platform/sdl/runtime.h"
#include "platform/sdl/soft_blit.h"

namespace {

using engine::PixelRect;
namespace soft = platform::soft;

struct Picture {
    int w, h;
    std::vector<std::uint32_t> px;
    Picture(int w_, int h_, std::uint32_t fill = 0) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_, fill) {}
    soft::Target target() { return {px.data(), w, h, w}; }
    soft::Source source(bool rgba = false) const { return {px.data(), w, h, w, rgba}; }
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

std::uint32_t div255(std::uint32_t v) { return (v + 127) / 255; }  // nearest, ties are impossible here

// Straight-alpha "over" for one ARGB pixel, the way it is written down.
std::uint32_t over(std::uint32_t d, std::uint32_t s, std::uint32_t mod) {
    const std::uint32_t a = div255((s >> 24) * mod);
    auto ch = [&](int shift) { return div255(((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a)); };
    const std::uint32_t alpha = div255(255 * a + (d >> 24) * (255 - a));
    return (alpha << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

std::uint32_t rgba_to_argb(std::uint32_t p) { return (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu); }

TEST(SoftBlit, BlendingIsStraightAlphaOnEveryRowWidthAndByteOrder) {
    std::mt19937 rng(7);
    for (int width : {1, 3, 4, 5, 8, 9, 15, 16, 17, 37}) {
        for (std::uint32_t mod : {255u, 128u, 1u}) {
            for (bool rgba : {false, true}) {
                Picture src(width, 1), dst(width, 1);
                for (int x = 0; x < width; ++x) {
                    // Runs of clear and opaque pixels take the short cuts; the rest blend.
                    const std::uint32_t kind = rng() % 4;
                    const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
                    src.px[x] = (alpha << 24) | (rng() & 0xffffff);
                    dst.px[x] = rng();
                }
                const Picture before = dst;
                soft::copy(dst.target(), {0, 0, width, 1}, src.source(rgba), {0, 0, width, 1}, 0, 0, {},
                           static_cast<std::uint8_t>(mod), true);
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t s = rgba ? rgba_to_argb(src.px[x]) : src.px[x];
                    ASSERT_EQ(dst.px[x], over(before.px[x], s, mod))
                        << "width " << width << " mod " << mod << " rgba " << rgba << " x " << x;
                }
            }
        }
    }
}

TEST(SoftBlit, FillsSetOrBlendInsideTheClipOnly) {
    Picture p(8, 4, 0xff000000u);
    soft::fill(p.target(), {0, 0, 6, 4}, {4, 1, 10, 2}, 0xff112233u, false);  // runs past the clip
    EXPECT_EQ(p.at(4, 1), 0xff112233u);
    EXPECT_EQ(p.at(5, 2), 0xff112233u);
    EXPECT_EQ(p.at(6, 1), 0xff000000u);
    EXPECT_EQ(p.at(4, 0), 0xff000000u);
    soft::fill(p.target(), {0, 0, 8, 4}, {0, 3, 8, 1}, 0x80ffffffu, true);
    EXPECT_EQ(p.at(0, 3), over(0xff000000u, 0x80ffffffu, 255));
}

// A 3 x 2 picture of distinct pixels copied flipped, partly off the target and under a clip.
TEST(SoftBlit, CopiesFlipAndClip) {
    Picture src(3, 2);
    for (int i = 0; i < 6; ++i) src.px[i] = 0xff000000u | static_cast<std::uint32_t>(i + 1);
    struct Case {
        soft::Flip flip;
        std::uint32_t top_left, bottom_right;
    } cases[] = {{{false, false}, 1, 6}, {{true, false}, 3, 4}, {{false, true}, 4, 3}, {{true, true}, 6, 1}};
    for (const Case& c : cases) {
        Picture dst(6, 4, 0xff000000u);
        soft::copy(dst.target(), {0, 0, 6, 4}, src.source(), {0, 0, 3, 2}, 2, 1, c.flip, 255, false);
        EXPECT_EQ(dst.at(2, 1) & 0xff, c.top_left) << c.flip.x << c.flip.y;
        EXPECT_EQ(dst.at(4, 2) & 0xff, c.bottom_right) << c.flip.x << c.flip.y;
        EXPECT_EQ(dst.at(1, 1), 0xff000000u);
    }
    // Hanging off the left edge and clipped below: only what lies inside is written.
    Picture dst(6, 4, 0xff000000u);
    soft::copy(dst.target(), {0, 0, 6, 2}, src.source(), {0, 0, 3, 2}, -1, 1, {}, 255, true);
    EXPECT_EQ(dst.at(0, 1) & 0xff, 2u);
    EXPECT_EQ(dst.at(1, 1) & 0xff, 3u);
    EXPECT_EQ(dst.at(0, 2), 0xff000000u);
}

TEST(SoftBlit, RotatedCopiesTurnClockwiseAboutTheirCentre) {
    Picture src(2, 1);
    src.px = {0xffff0000u, 0xff0000ffu};  // red left, blue right
    for (bool linear : {false, true}) {
        // Unturned at pixel centres it is the copy itself.
        Picture flat(4, 4, 0xff000000u);
        soft::rotated(flat.target(), {0, 0, 4, 4}, src.source(), {0, 0, 2, 1}, 2, 1.5f, 2, 1, 0, {}, 255, linear);
        EXPECT_EQ(flat.at(1, 1), 0xffff0000u) << linear;
        EXPECT_EQ(flat.at(2, 1), 0xff0000ffu) << linear;
        EXPECT_EQ(flat.at(1, 2), 0xff000000u) << linear;
        // A quarter turn clockwise on a y-down screen: left goes to the top.
        Picture turned(4, 4, 0xff000000u);
        soft::rotated(turned.target(), {0, 0, 4, 4}, src.source(), {0, 0, 2, 1}, 2.5f, 2, 2, 1, 90, {}, 255, false);
        EXPECT_EQ(turned.at(2, 1), 0xffff0000u);
        EXPECT_EQ(turned.at(2, 2), 0xff0000ffu);
        EXPECT_EQ(turned.at(1, 1), 0xff000000u);
    }
    // A centre far past any screen, or not a number, draws nothing.
    Picture untouched(4, 4, 0xff000000u);
    for (float far : {std::nanf(""), 1e12f, -3e9f})
        soft::rotated(untouched.target(), {0, 0, 4, 4}, src.source(), {0, 0, 2, 1}, far, 2, 2, 1, 30, {}, 255, true);
    EXPECT_EQ(untouched.px, std::vector<std::uint32_t>(16, 0xff000000u));
}

// A turned, scaled picture drawn whole and drawn again in pieces (bands, a dirty rectangle) is the same.
TEST(SoftBlit, PicturesDoNotDependOnTheClip) {
    Picture src(37, 23);
    std::mt19937 rng(3);
    for (auto& p : src.px) p = rng();
    for (bool linear : {false, true}) {
        for (double degrees : {0.0, 17.0, 90.0, 203.5}) {
            Picture whole(96, 80, 0xff202020u), pieces(96, 80, 0xff202020u);
            auto draw = [&](Picture& p, const PixelRect& clip) {
                soft::rotated(p.target(), clip, src.source(), {2, 1, 33, 21}, 47.3f, 39.8f, 51.0f, 30.5f, degrees, {true, false},
                              200, linear);
            };
            draw(whole, {0, 0, 96, 80});
            for (const PixelRect& r : {PixelRect{0, 0, 96, 27}, PixelRect{0, 27, 41, 30}, PixelRect{41, 27, 55, 30},
                                       PixelRect{0, 57, 96, 23}})
                draw(pieces, r);
            ASSERT_EQ(whole.px, pieces.px) << degrees << " " << linear;
        }
    }
}

// A picture with clear parts (an icon's corners), turned, scaled, flipped and faded over a background: drawn
// knowing its clear blocks (which are then skipped) it is the same to the pixel as drawn without.
TEST(SoftBlit, SkippingClearBlocksChangesNoPixel) {
    Picture src(97, 61);
    std::mt19937 rng(11);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) {
            const bool clear = x < 30 || y > 40 || (x > 60 && y < 20);
            const std::uint32_t a = clear || rng() % 3 == 0 ? 0 : rng() & 0xff;
            src.px[static_cast<std::size_t>(y) * 97 + x] = (a << 24) | (rng() & 0xffffff);  // clear ones keep a colour
        }
    std::vector<std::uint8_t> blocks;
    const soft::Occupancy occ = soft::occupancy_of(src.px.data(), 97, 61, 97, blocks);
    Picture with(400, 300, 0xff203040u), without(400, 300, 0xff203040u);
    int k = 0;
    for (double degrees : {0.0, 7.0, 33.0, 90.0, 151.0, 200.0, 271.0, 333.3})
        for (float scale : {1.0f, 0.37f, 1.6f}) {
            ++k;
            for (Picture* p : {&with, &without})
                soft::rotated(p->target(), {0, 0, 400, 300}, src.source(), {0, 0, 97, 61}, 30.0f + static_cast<float>((k * 37) % 340),
                              30.0f + static_cast<float>((k * 53) % 240), 97 * scale, 61 * scale, degrees, {k % 2 == 0, k % 3 == 0},
                              static_cast<std::uint8_t>(k % 4 == 0 ? 150 : 255), true, true, p == &with ? &occ : nullptr);
        }
    ASSERT_EQ(with.px, without.px);
}

// A turned picture read through its quads (each pixel with its neighbours, one load a sample) is the same to
// the pixel as read pixel by pixel: at every angle, scale, flip and fade, with and without its clear blocks.
TEST(SoftBlit, ReadingQuadsChangesNoPixel) {
    Picture src(61, 43);
    std::mt19937 rng(17);
    for (auto& p : src.px) p = rng() % 4 == 0 ? rng() & 0x00ffffffu : rng();
    std::vector<std::uint32_t> quads;
    soft::quads_of(src.px.data(), 61, 43, 61, quads);
    std::vector<std::uint8_t> blocks;
    const soft::Occupancy occ = soft::occupancy_of(src.px.data(), 61, 43, 61, blocks);
    int k = 0;
    for (double degrees : {0.0, 12.5, 45.0, 90.0, 137.0, 180.0, 260.0, 359.0})
        for (float scale : {1.0f, 0.6f, 1.7f}) {
            ++k;
            Picture with(260, 200, 0xff102030u), without(260, 200, 0xff102030u);
            for (Picture* p : {&with, &without})
                soft::rotated(p->target(), {0, 0, 260, 200}, src.source(), {0, 0, 61, 43}, 130.3f, 99.6f, 61 * scale, 43 * scale,
                              degrees, {k % 2 == 0, k % 3 == 0}, static_cast<std::uint8_t>(k % 4 == 0 ? 120 : 255), true, k % 5 != 0,
                              k % 2 ? &occ : nullptr, p == &with ? quads.data() : nullptr);
            ASSERT_EQ(with.px, without.px) << degrees << " " << scale;
        }
}

TEST(BandPool, RunsEveryBandOnceWhateverItsWidth) {
    for (int helpers : {0, 1, 3}) {
        platform::BandPool pool(helpers);
        EXPECT_EQ(pool.width(), helpers + 1);
        for (int round = 0; round < 50; ++round) {
            std::vector<int> done(13, 0);
            pool.run(13, [&](int b) { ++done[static_cast<std::size_t>(b)]; });
            ASSERT_EQ(done, std::vector<int>(13, 1)) << helpers << " " << round;
        }
    }
}

// A scene of upright, scaled, turned, flipped, tinted and faded sprites, solid quads and labels, drawn by
// the game's renderer (our blitter, in bands) and by SDL's software renderer from the same list: the two
// pictures agree but for rounding and the edges of turned sprites.
TEST(SoftBlit, DrawsTheScenesSdlDraws) {
    engine::register_engine_types();
    platform::HarnessOptions o;
    o.install_build_list = false;
    o.draw_frames = true;
    o.warm_raster_cache = false;
    platform::Harness h(o);
    auto& cam = h.world().create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.set_position({0, 0, -10});
    cam.add_component<engine::Camera>().set_clear_color({0.25f, 0.5f, 0.4f, 1});
    const char* art[] = {"ui/star_full", "ui/lock", "ui/icon_phone", "ui/button_round", "ui/dim", "ui/hand_pointer"};
    for (int i = 0; i < 24; ++i) {
        auto& s = h.world().create_object("S" + std::to_string(i));
        s.set_position({-8.0f + 0.7f * i, -3.0f + 0.25f * (i % 9), 0});
        s.set_local_scale({0.5f + 0.25f * (i % 4), 0.6f + 0.2f * (i % 3), 1});
        s.set_local_rotation(i % 5 == 0 ? 15.0f * i : 0.0f);
        auto& sr = s.add_component<engine::SpriteRenderer>();
        sr.set_sprite(h.world().assets().get<engine::Sprite>(art[i % 6]));
        sr.set_flip_x(i % 3 == 1);
        sr.set_flip_y(i % 7 == 2);
        if (i % 4 == 3) sr.set_color({1, 0.6f, 0.3f, 0.7f});
        sr.set_sorting_order(i % 5);
    }
    auto& canvas = h.world().create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::CanvasScaler>();
    for (int i = 0; i < 3; ++i) {
        auto& l = h.world().create_object("L" + std::to_string(i), &canvas);
        l.set_local_position({-500.0f + 500 * i, 380, 0});
        l.add_component<engine::RectTransform>().set_size_delta({460, 90});
        auto& t = l.add_component<engine::Text>();
        t.set_text("Label " + std::to_string(i));
        t.set_font_size(40);
        t.set_color({1, 1, 0.8f, i == 1 ? 0.5f : 1.0f});
    }
    h.frames(2);
    platform::SurfacePtr ours = h.runtime().display().read_pixels();
    ASSERT_TRUE(ours);

    platform::SurfacePtr theirs(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(theirs.get());
    ASSERT_TRUE(sdl);
    {
        platform::ListRenderer reference(sdl);
        engine::RenderList list;
        engine::build_render_list(h.world(), list);
        reference.draw(list);
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyRenderer(sdl);

    long close = 0, total = 1920L * 1080L, far = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const auto a = static_cast<const std::uint32_t*>(ours->pixels)[y * ours->pitch / 4 + x];
            const auto b = static_cast<const std::uint32_t*>(theirs->pixels)[y * theirs->pitch / 4 + x];
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
            close += worst <= 12;
            far += worst > 64;
        }
    EXPECT_GT(close, total * 995 / 1000);
    EXPECT_LT(far, total / 1000);
}

// A window with no accelerated renderer (SDL's dummy video driver has none) is composed in main memory by
// our blitter and scaled onto the window's own surface, letterbox and all; a frame that changed a little
// scales and shows only that, and the window ends up as a whole present would leave it.
TEST(SoftBlit, AWindowWithoutAcceleratedRenderingIsComposedInMemory) {
    engine::register_engine_types();
    const test_support::TempDir temp("mendery-window");
    const auto& dir = temp.path();
    platform::RuntimeOptions o;
    o.headless = false;
    o.audio = false;
    o.data_dir = dir / "data";
    o.cache_dir = dir / "cache";
    o.warm_raster_cache = false;
    std::filesystem::create_directories(o.data_dir);
    {
        platform::Runtime rt(o);
        ASSERT_FALSE(rt.display().accelerated());
        ASSERT_EQ(rt.display().drawn_by(), platform::RendererChoice::Compose);
        ASSERT_TRUE(rt.display().target());
        EXPECT_NE(rt.display().draw_renderer(), rt.display().renderer());
        EXPECT_EQ(rt.display().raster_scale(), 1.0f);
        auto& cam = rt.world().create_object("Main Camera");
        cam.set_tag("MainCamera");
        cam.set_position({0, 0, -10});
        cam.add_component<engine::Camera>().set_clear_color({0, 0, 1, 1});
        auto& s = rt.world().create_object("Block");
        s.set_local_scale({400, 400, 1});
        auto tex = std::make_shared<engine::Texture>(1, 1, "red");
        tex->fill({255, 0, 0, 255});
        tex->apply();
        s.add_component<engine::SpriteRenderer>().set_sprite(engine::Sprite::from_texture(tex, "red"));
        EXPECT_TRUE(rt.frame());
        EXPECT_TRUE(rt.renderer().stats().whole);

        // Read the window itself: blue around a red middle (the block is 4 x 4 design units of 10.8 high).
        SDL_Surface* ws = SDL_GetWindowSurface(rt.display().sdl_window());
        ASSERT_TRUE(ws) << SDL_GetError();
        const int w = ws->w, h = ws->h;
        ASSERT_GT(w, 0);
        auto window = [&] {
            std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                std::memcpy(px.data() + static_cast<std::size_t>(y) * w, static_cast<std::uint8_t*>(ws->pixels) + y * ws->pitch,
                            static_cast<std::size_t>(w) * 4);
            return px;
        };
        std::vector<std::uint32_t> px = window();
        auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x] & 0xffffffu; };
        EXPECT_EQ(at(w / 2, h / 2), 0xff0000u);
        EXPECT_EQ(at(w / 2, h / 10), 0x0000ffu);
        EXPECT_EQ(at(w / 8, h / 2), 0x0000ffu);

        // A small move: only around it is scaled again, and the window is what a whole present makes.
        s.set_position({0.3f, 0.2f, 0});
        EXPECT_TRUE(rt.frame());
        EXPECT_FALSE(rt.renderer().stats().whole);
        const std::vector<std::uint32_t> partial = window();
        rt.renderer().invalidate();
        EXPECT_TRUE(rt.frame());
        EXPECT_TRUE(rt.renderer().stats().whole);
        const std::vector<std::uint32_t> whole = window();
        long differ = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) differ += (partial[i] & 0xffffffu) != (whole[i] & 0xffffffu);
        EXPECT_EQ(differ, 0);

        // The mouse over the window lands where the letterbox shows the design: its middle is the design's.
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(rt.display().sdl_window());
        const platform::Display::Box box = platform::Display::letterbox(w, h);
        e.motion.x = box.x + box.w / 2;
        e.motion.y = box.y + box.h / 4;
        SDL_PushEvent(&e);
        rt.frame();
        const engine::Vec2 p = rt.world().input().pointer_position();
        EXPECT_NEAR(p.x, 960, 2);
        EXPECT_NEAR(p.y, 1080 - 270, 2);  // bottom-left origin
    }
}

// Renderers that draw on the CPU are told from GPUs by SDL's name and the GL driver's.
TEST(SoftBlit, SoftwareGpusAreToldApart) {
    struct Case {
        const char* sdl;
        const char* gl;
        bool software;
    };
    for (const Case& c : {Case{"software", "", true}, Case{"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          Case{"opengles2", "softpipe", true}, Case{"opengl", "Software Rasterizer", true},
                          Case{"opengl", "Mesa X11 swrast", true},
                          Case{"opengles2", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
                          Case{"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          Case{"opengl", "NVIDIA GeForce GTX 1060/PCIe/SSE2", false}, Case{"direct3d11", "", false},
                          Case{"metal", "", false}})
        EXPECT_EQ(platform::draws_in_software(c.sdl, c.gl), c.software) << c.sdl << " / " << c.gl;
    for (const char* name : {"auto", "compose", "software", "accelerated"})
        EXPECT_STREQ(platform::to_string(*platform::parse_renderer_choice(name)), name);
    EXPECT_FALSE(platform::parse_renderer_choice("gpu"));
}

}  // namespace
