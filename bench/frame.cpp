// One headless frame (update, render list, software drawing into the offscreen surface) of a scene with 300
// sprites and 20 text labels, the same scene standing still, and a few pulsing stars over a still stack,
// each beside a frame that only clears the screen (drawn whole every time, as a frame with nothing cached
// would be).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/assets/asset_store.h"
#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/list_renderer.h"

namespace {

constexpr int kSprites = 300;
constexpr int kLabels = 20;

// Drifts and turns its object a little every frame, so the frame has update work and moving sprites.
class Drift : public engine::Component {
public:
    float phase = 0;
    bool turn = false;
    void update() override {
        phase += world().clock().delta_time();
        engine::Vec3 p = object().local_position();
        p.x += 0.01f * std::sin(phase * 3);
        object().set_local_position(p);
        if (turn) object().set_local_rotation(object().local_rotation() + 1);
    }
};

// One label in ten counts frames, so some text is rendered anew each frame as a score or timer would be.
class Counter : public engine::Component {
public:
    int n = 0;
    void update() override { get_text()->set_text("Frame " + std::to_string(n++)); }
    engine::Text* get_text() { return object().get_component<engine::Text>(); }
};

// threads: drawing the bands (0: one per usable core).
std::unique_ptr<platform::Harness> boot(int threads = 0) {
    engine::register_engine_types();
    platform::HarnessOptions o;
    o.install_build_list = false;
    o.draw_frames = true;
    o.band_threads = threads > 0 ? threads : -1;
    auto h = std::make_unique<platform::Harness>(o);
    auto& cam = h->world().create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.set_position({0, 0, -10});
    cam.add_component<engine::Camera>();
    return h;
}

void populate(platform::Harness& h, bool moving = true) {
    engine::World& w = h.world();
    const char* sprites[] = {"ui/star_full", "ui/lock", "ui/icon_phone", "ui/button_round", "ui/sparkle", "ui/particle_dot"};
    for (int i = 0; i < kSprites; ++i) {
        auto& o = w.create_object("Sprite" + std::to_string(i));
        o.set_position({-9.0f + 18.0f * static_cast<float>(i % 20) / 19.0f, -5.0f + 10.0f * static_cast<float>(i / 20) / 14.0f, 0});
        o.set_local_scale({0.5f, 0.5f, 1});
        auto& sr = o.add_component<engine::SpriteRenderer>();
        sr.set_sprite(w.assets().get<engine::Sprite>(sprites[i % 6]));
        sr.set_sorting_order(i % 7);
        o.set_local_rotation(i % 4 == 0 ? static_cast<float>(i) : 0.0f);  // a quarter are turned
        if (!moving) continue;
        auto& d = o.add_component<Drift>();
        d.phase = static_cast<float>(i);
        d.turn = i % 4 == 0;
    }
    auto& canvas = w.create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::CanvasScaler>();
    for (int i = 0; i < kLabels; ++i) {
        auto& o = w.create_object("Label" + std::to_string(i), &canvas);
        o.set_local_position({-600.0f + 400.0f * static_cast<float>(i % 4), -400.0f + 180.0f * static_cast<float>(i / 4), 0});
        o.add_component<engine::RectTransform>().set_size_delta({380, 80});
        auto& t = o.add_component<engine::Text>();
        t.set_text("Label number " + std::to_string(i));
        t.set_font_size(36);
        t.set_color({1, 1, 1, 1});
        t.set_alignment(engine::TextAlignment::MiddleCenter);
        if (i % 10 == 0 && moving) o.add_component<Counter>();
    }
}

void report(benchmark::State& state, platform::Harness& h) {
    const auto& s = h.runtime().renderer().stats();
    state.counters["batches"] = s.batches;
    state.counters["texts"] = s.texts;
    state.counters["triangles"] = s.triangles;
    state.counters["rotated"] = s.rotated;
    state.counters["rescaled"] = s.rescaled;
    state.counters["scaled_direct"] = s.scaled_direct;
    state.counters["redrawn"] = double(s.redrawn_pixels);
}

// The argument: threads drawing the bands (0: one per usable core).
void BM_FrameSpritesAndText(benchmark::State& state) {
    auto h = boot(static_cast<int>(state.range(0)));
    populate(*h);
    h->frames(3);  // textures and labels in their caches, as in a running game
    for (auto _ : state) h->frame();
    report(state, *h);
}
BENCHMARK(BM_FrameSpritesAndText)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

// The same scene with nothing moving: the last picture stands.
void BM_FrameIdle(benchmark::State& state) {
    auto h = boot();
    populate(*h, false);
    h->frames(3);
    for (auto _ : state) h->frame();
    report(state, *h);
}
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMillisecond);

// Pulses its object's size, as a tap hint or a level-complete star does.
class Pulse : public engine::Component {
public:
    float phase = 0;
    void update() override {
        phase += world().clock().delta_time();
        const float k = 1 + 0.15f * std::sin(phase * 6);
        object().set_local_scale({k, k, 1});
    }
};

// A level-complete screen: a background, a dim, a panel and a title of many text layers standing still,
// three stars pulsing over them. The still stack is composed once; each frame copies it where the stars
// were and draws them.
void BM_FrameOverStillStack(benchmark::State& state) {
    auto h = boot();
    engine::World& w = h->world();
    auto still = [&](const char* name, const char* art, engine::Vec3 scale, float alpha) {
        auto& o = w.create_object(name);
        o.set_local_scale(scale);
        auto& sr = o.add_component<engine::SpriteRenderer>();
        sr.set_sprite(w.assets().get<engine::Sprite>(art));
        sr.set_color({1, 1, 1, alpha});
    };
    still("Back", "ui/background_menu", {2, 2, 1}, 1);
    still("Dim", "ui/dim", {120, 70, 1}, 0.6f);
    still("Panel", "ui/panel", {1.3f, 1.3f, 1}, 1);
    for (int i = 0; i < 3; ++i) {
        auto& o = w.create_object("Star" + std::to_string(i));
        o.set_position({-2.0f + 2.0f * static_cast<float>(i), 0.5f, 0});
        o.add_component<engine::SpriteRenderer>().set_sprite(w.assets().get<engine::Sprite>("ui/star_full"));
        o.add_component<Pulse>().phase = static_cast<float>(i);
    }
    auto& canvas = w.create_object("Canvas");
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::CanvasScaler>();
    for (int i = 0; i < 8; ++i) {  // a title: shadows and outline under the face
        auto& o = w.create_object("Title" + std::to_string(i), &canvas);
        o.set_local_position({static_cast<float>(i % 3) * 2 - 2, 300 + static_cast<float>(i / 3) * 2, 0});
        o.add_component<engine::RectTransform>().set_size_delta({1200, 140});
        auto& t = o.add_component<engine::Text>();
        t.set_text("Repair complete!");
        t.set_font_size(96);
        t.set_color({i == 7 ? 1.0f : 0.1f, i == 7 ? 1.0f : 0.2f, i == 7 ? 1.0f : 0.3f, 1});
        t.set_alignment(engine::TextAlignment::MiddleCenter);
    }
    h->frames(60);  // long enough for the stack to count as still
    for (auto _ : state) h->frame();
    report(state, *h);
    state.counters["base_items"] = double(h->runtime().renderer().stats().base_items);
}
BENCHMARK(BM_FrameOverStillStack)->Unit(benchmark::kMillisecond);

// Baseline: the same kind of frame with nothing to draw but the camera's clear, drawn whole each time.
void BM_FrameClearOnly(benchmark::State& state) {
    auto h = boot(static_cast<int>(state.range(0)));
    h->frames(3);
    for (auto _ : state) {
        h->runtime().renderer().invalidate();
        h->frame();
    }
    report(state, *h);
}
BENCHMARK(BM_FrameClearOnly)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
