// Mask hot paths, each beside its baseline in the same run:
//  - coverage scan of a 2048 x 2048 image vs a plain read of the same bytes,
//  - disc stamp r = 24 by row spans vs the plain per-cell loop over the square,
//  - a rubbing frame (three touches moving 40 px, joined strokes, coverage checks, the upload).
#include <benchmark/benchmark.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <numeric>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_list.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/mask_canvas.h"
#include "game/mask/terynaam.h"
#include "platform/sdl/list_renderer.h"

#include <SDL.h>

namespace {

constexpr int kSide = 2048;

std::vector<std::uint8_t> dirt_image(int w, int h) {
    std::vector<std::uint8_t> img(std::size_t(w) * h * 4);
    std::uint32_t s = 1;
    for (std::size_t i = 0; i < img.size(); i += 4) {
        s = s * 1664525u + 1013904223u;
        img[i] = 90, img[i + 1] = 70, img[i + 2] = 40;
        img[i + 3] = (s >> 24) % 5 == 0 ? 0 : std::uint8_t(128 + (s >> 25));
    }
    return img;
}

// ---- coverage scan ----

void BM_PlainRead_SumBytes(benchmark::State& state) {
    const auto img = dirt_image(kSide, kSide);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::uint8_t b : img) sum += b;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(img.size()));
}
BENCHMARK(BM_PlainRead_SumBytes)->Unit(benchmark::kMicrosecond);

// The cheapest honest read: 64-bit words summed.
void BM_PlainRead_SumWords(benchmark::State& state) {
    const auto img = dirt_image(kSide, kSide);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < img.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, &img[i], 8);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(img.size()));
}
BENCHMARK(BM_PlainRead_SumWords)->Unit(benchmark::kMicrosecond);

#if defined(__SSE2__)
// The fastest plain read this machine has: 16-byte loads summed in 64-bit lanes.
void BM_PlainRead_SumVectors(benchmark::State& state) {
    const auto img = dirt_image(kSide, kSide);
    for (auto _ : state) {
        __m128i acc = _mm_setzero_si128();
        for (std::size_t i = 0; i < img.size(); i += 16)
            acc = _mm_add_epi64(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&img[i])));
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(img.size()));
}
BENCHMARK(BM_PlainRead_SumVectors)->Unit(benchmark::kMicrosecond);
#endif

void BM_CoverageScan(benchmark::State& state) {
    const auto img = dirt_image(kSide, kSide);
    for (auto _ : state) benchmark::DoNotOptimize(game::count_transparent(img));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(img.size()));
}
BENCHMARK(BM_CoverageScan)->Unit(benchmark::kMicrosecond);

// ---- disc stamp ----

template <bool kSpans>
void disc_stamp(benchmark::State& state) {
    auto img = dirt_image(kSide, kSide);
    game::MaskCanvas canvas;
    canvas.attach(img, kSide, kSide);
    const auto shape = game::DiscShape::of_radius(24);
    int x = 100, y = 100;
    for (auto _ : state) {
        if constexpr (kSpans)
            canvas.stamp_disc(x, y, shape, 0);
        else
            canvas.stamp_disc_per_cell(x, y, shape, 0);
        x += 3;
        if (x > kSide - 100) x = 100, y = y > kSide - 100 ? 100 : y + 5;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(canvas.transparent_count());
}
void BM_DiscStamp_PerCellLoop(benchmark::State& state) { disc_stamp<false>(state); }
void BM_DiscStamp_RowSpans(benchmark::State& state) { disc_stamp<true>(state); }
BENCHMARK(BM_DiscStamp_PerCellLoop)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DiscStamp_RowSpans)->Unit(benchmark::kNanosecond);

// ---- a rubbing frame ----
// Three touches each move 40 px: a disc at the new point, then the joined line from the old one (interval 6),
// each stamp followed by the coverage check (countdown of 30, then the coverage value), then the upload.
enum class Upload { InPlace, CopyToTexture };
enum class Check { KeptCount, FullScan };

template <Upload kUpload, Check kCheck>
void rubbing_frame(benchmark::State& state) {
    auto img = dirt_image(kSide, kSide);
    std::vector<std::uint8_t> texture(img.size());
    game::MaskCanvas canvas;
    canvas.attach(img, kSide, kSide);
    const auto shape = game::DiscShape::of_radius(24);
    int countdown = 30;
    float total = 0;
    auto check = [&] {
        if (--countdown != 0) return;
        countdown = 30;
        if constexpr (kCheck == Check::KeptCount)
            total = canvas.coverage();
        else
            total = game::coverage_value(canvas.full_scan_transparent(), img.size());
        benchmark::DoNotOptimize(total);
    };
    auto stamp = [&](int x, int y) {
        canvas.stamp_disc(x, y, shape, 0);
        check();
    };
    struct Finger {
        int x, y, dx, dy;
    };
    Finger fingers[3] = {{300, 400, 40, 0}, {900, 1200, 0, 40}, {1500, 700, 28, 28}};
    for (auto _ : state) {
        for (Finger& f : fingers) {
            const int ox = f.x, oy = f.y;
            f.x += f.dx, f.y += f.dy;
            if (f.x > kSide - 50 || f.y > kSide - 50) f.x = 50 + (f.x % 200), f.y = 50 + (f.y % 300);
            stamp(f.x, f.y);
            game::walk_line(ox, oy, f.x, f.y, 6, stamp);
        }
        if constexpr (kUpload == Upload::CopyToTexture) std::memcpy(texture.data(), img.data(), img.size());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
}
void BM_RubbingFrame_InPlaceUpload(benchmark::State& s) { rubbing_frame<Upload::InPlace, Check::KeptCount>(s); }
void BM_RubbingFrame_InPlaceUpload_ScanCheck(benchmark::State& s) {
    rubbing_frame<Upload::InPlace, Check::FullScan>(s);
}
void BM_RubbingFrame_CopyUpload(benchmark::State& s) { rubbing_frame<Upload::CopyToTexture, Check::KeptCount>(s); }
// Baseline: the upload copy alone, what a frame costs when the working image is a second buffer.
void BM_Baseline_CopyWholeImage(benchmark::State& state) {
    const auto img = dirt_image(kSide, kSide);
    std::vector<std::uint8_t> texture(img.size());
    for (auto _ : state) {
        std::memcpy(texture.data(), img.data(), img.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RubbingFrame_InPlaceUpload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RubbingFrame_InPlaceUpload_ScanCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RubbingFrame_CopyUpload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_CopyWholeImage)->Unit(benchmark::kMicrosecond);

// The same frame through the engine: a 2048 x 2048 mask on a quad 1024 screen px wide (two texels per
// screen px), three fingers each moving 20 screen px (40 texels) per frame, world.step() for the whole frame
// (input, ray casts, stamps, joined strokes, coverage checks, upload). With `drawn`, the frame also goes
// through the software backend into a 1920 x 1080 offscreen surface: the render list, the upload of what
// the stamps changed and the redraw of what that shows.
struct MaskBench {
    engine::World world;
    game::QuorinMasking* mask = nullptr;
    struct Finger {
        float x, y, dx, dy;
    };
    Finger fingers[3] = {{500, 100, 20, 0}, {700, 300, 0, 20}, {900, 200, 14, 14}};

    MaskBench() {
        engine::Log::set_sink([](const engine::LogLine&) {});
        world.set_build_list({{"Bench",
                               [&](engine::World& w) {
                                   auto& cam = w.create_object("Main Camera");
                                   cam.set_tag(std::string(engine::Camera::kMainCameraTag));
                                   cam.set_position({0, 0, -10});
                                   cam.add_component<engine::Camera>();
                                   w.create_object("EventSystem").add_component<engine::EventSystem>();
                                   auto& o = w.create_object("Mask");
                                   o.set_layer(8);
                                   o.add_component<engine::MeshFilter>().mesh().size = {10.24f, 10.24f};
                                   auto image = std::make_shared<engine::Texture>(kSide, kSide, "dirt");
                                   image->pixels() = dirt_image(kSide, kSide);
                                   o.add_component<engine::MeshRenderer>().material().set_main_texture(image);
                                   o.add_component<engine::MeshCollider>();
                                   mask = &o.add_component<game::QuorinMasking>();
                                   mask->enableTouch = true;
                                   mask->paintLayerMask = 1 << 8;
                                   mask->Complete = 1000;  // never reached: the frame stays a rubbing frame
                                   o.add_component<game::terynaam>();
                               },
                               {}}});
        world.load_scene_now(0);
        // Quad spans screen x 448..1472, y 28..1052.
        for (int f = 0; f < 3; ++f) world.input().begin_touch(f, {fingers[f].x, fingers[f].y});
        world.step(1.0 / 60);
    }
    ~MaskBench() { engine::Log::set_sink(nullptr); }

    void step() {
        for (int f = 0; f < 3; ++f) {
            Finger& g = fingers[f];
            g.x += g.dx, g.y += g.dy;
            if (g.x > 1440 || g.y > 1020) g.x = 470 + (int(g.x) % 90), g.y = 60 + (int(g.y) % 120);
            world.input().move_touch(f, {g.x, g.y});
        }
        world.step(1.0 / 60);
    }
};

void BM_RubbingFrame_World(benchmark::State& state) {
    MaskBench b;
    const auto uploads = b.mask->drawingTexture()->upload_count();
    for (auto _ : state) b.step();
    state.counters["uploads_per_frame"] =
        double(b.mask->drawingTexture()->upload_count() - uploads) / double(state.iterations());
}

// The offscreen target and software renderer the headless game draws with (into the surface itself).
struct Offscreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Offscreen() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// Rows of the mask the stamps of the coming frames touch, on average: what the baseline copies.
double touched_rows(MaskBench& b, int frames) {
    engine::DirtyRegion part;
    double rows = 0;
    for (int i = 0; i < frames; ++i) {
        const std::uint64_t v = b.mask->drawingTexture()->version();
        b.step();
        b.mask->drawingTexture()->changed_since(v, part);
        for (const engine::PixelRect& r : part) rows += r.h;
    }
    return rows / frames;
}

void BM_RubbingFrame_WorldDrawn(benchmark::State& state) {
    MaskBench b;
    Offscreen out;
    platform::ListRenderer renderer(out.renderer, 1.0f, out.surface);
    engine::RenderList list;
    for (int i = 0; i < 3; ++i) {  // first uploads and the first whole picture
        b.step();
        engine::build_render_list(b.world, list);
        renderer.draw(list);
    }
    double bytes = 0, redrawn = 0;
    for (auto _ : state) {
        b.step();
        engine::build_render_list(b.world, list);
        renderer.draw(list);
        bytes += double(renderer.stats().uploaded_bytes);
        redrawn += double(renderer.stats().redrawn_pixels);
    }
    state.counters["uploaded_bytes"] = bytes / double(state.iterations());
    state.counters["redrawn_pixels"] = redrawn / double(state.iterations());
}

// The backend's share of the same frames: the render list, the upload and the drawing of what the stamps
// changed, the game's own painting (the world step) left out of the timing.
void BM_RubbingFrame_Backend(benchmark::State& state) {
    MaskBench b;
    Offscreen out;
    platform::ListRenderer renderer(out.renderer, 1.0f, out.surface);
    engine::RenderList list;
    for (int i = 0; i < 3; ++i) {
        b.step();
        engine::build_render_list(b.world, list);
        renderer.draw(list);
    }
    for (auto _ : state) {
        state.PauseTiming();
        b.step();
        state.ResumeTiming();
        engine::build_render_list(b.world, list);
        renderer.draw(list);
    }
}

// Baseline: a memcpy of the whole rows those stamps touch.
void BM_Baseline_CopyTouchedRows(benchmark::State& state) {
    MaskBench b;
    const double rows = touched_rows(b, 30);
    const std::size_t bytes = static_cast<std::size_t>(rows) * kSide * 4;
    const auto img = dirt_image(kSide, kSide);
    std::vector<std::uint8_t> texture(img.size());
    for (auto _ : state) {
        std::memcpy(texture.data(), img.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RubbingFrame_WorldDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RubbingFrame_Backend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_CopyTouchedRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RubbingFrame_World)->Unit(benchmark::kMicrosecond);

}  // namespace
