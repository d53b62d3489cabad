#pragma once
// The DSLR camera level from its own scene file on a bare stage (tests/dslr/dslr_stage.json), booted
// headless by the harness: the real level objects and art, driven through the real input path one 60 Hz
// frame at a time. The play_* helpers take the level to the start of a step the way a player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "game/app/MainMenu.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "game/game_types.h"
#include "game/levels/Dslrcamera.h"
#include "platform/sdl/harness.h"

namespace dslr_test {

using engine::GameObject;
using engine::Vec3;

inline const std::string kStage = "DslrCamera/Stage";
inline const std::string kLens = kStage + "/Front/Shell/LensBroken";
inline const std::string kNewLens = kStage + "/Front/Shell/LensDock/LensNew";
inline const std::string kMount = kStage + "/Front/Shell/LensMount";
inline const std::string kCover = kStage + "/Front/Shell";
inline const std::string kTray = kStage + "/Tools/Tray";
inline const std::string kTrayTarget = kTray + "/TrayTarget";
inline const std::string kHolder = kStage + "/Tools/Holder";
inline const std::string kDriver = kStage + "/DriverFrame/Screwdriver";
inline const std::string kCap = kStage + "/Inside/Cap";
inline const std::string kCell = kHolder + "/NewParts/Cell";
inline const std::string kBay = kStage + "/Targets/CellBay";
inline const std::string kLastPart = kStage + "/Tools/LastFrame/LastPart";
inline const std::string kLastTarget = kStage + "/Targets/LastPartTarget";
inline std::string broken(int i) { return kStage + "/Inside/Broken" + std::to_string(i); }
inline std::string fresh(int i) { return kHolder + "/NewParts/New" + std::to_string(i); }
inline std::string slot(int i) { return kStage + "/Targets/Slot" + std::to_string(i); }
inline std::string old_screw(int i) { return kStage + "/Targets/OldScrew" + std::to_string(i + 1); }
inline std::string new_screw(int i) { return kStage + "/ScrewFrame/ScrewHolder/NewScrew" + std::to_string(i + 1); }
inline std::string hole(int i) { return kStage + "/Targets/Hole" + std::to_string(i + 1); }
inline std::string mask(int i) { return kStage + (i == 0 ? "/Inside/DustLeft" : "/Inside/DustRight"); }

inline void register_types_once() {
    static const bool done = [] {
        engine::register_engine_types();
        game::register_game_types();
        return true;
    }();
    (void)done;
}

struct Booted {
    Booted() { register_types_once(); }
};

class DslrStage : Booted {
public:
    DslrStage() : world(harness.world()) {
        game::MainMenu::settingPanelCheck = false;
        const auto stage = std::filesystem::path(__FILE__).parent_path() / "dslr_stage.json";
        loaded = harness.load_file(stage.string());
        // The level flow starts first; the panel is shown later, as choosing the level does.
        frames(1);
        if (GameObject* root = world.find_any("DslrCamera")) root->set_active(true);
        // Objects by the path they have in the file: the script re-parents many of them.
        world.for_each_object([this](GameObject& o) { by_path[o.path()] = o.ref(); });
        frames(1);
    }
    ~DslrStage() {
        game::MainMenu::settingPanelCheck = false;
        game::Dslrcamera::instance.reset();
    }

    GameObject& at(const std::string& path) {
        auto it = by_path.find(path);
        GameObject* o = it != by_path.end() ? it->second.get() : world.find_any(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    engine::Vec2 screen(Vec3 p) { return engine::Camera::main(world)->world_to_screen(p); }

    void frames(int n) { harness.frames(n); }
    void seconds(double s) { harness.seconds(s); }
    void press(Vec3 p) { harness.press(screen(p)); }
    void move(Vec3 p) { harness.move_to(screen(p)); }
    void release() { harness.release(); }
    void tap(const std::string& path) { harness.tap(at(path)); }
    // Runs frames until `done` holds (at most `limit`); the frames it took, or -1.
    template <class Pred>
    int frames_until(Pred done, int limit = 600) {
        for (int f = 0; f <= limit; ++f) {
            if (done()) return f;
            frames(1);
        }
        return -1;
    }

    // Where a press picks the object up: its collider's centre.
    Vec3 grip(const std::string& path) {
        return engine::Camera::main(world)->screen_to_world(harness.screen_point(at(path)));
    }
    // Picks the tool up, carries it onto the target's collider centre in even steps and lets go.
    void carry(const std::string& tool, const std::string& target, int steps = 12) {
        const Vec3 from = grip(tool), to = grip(target);
        press(from);
        for (int k = 1; k <= steps; ++k) move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
        release();
    }

    // Carries the tool toward the target only until the target takes it, then lets go (the frame after the
    // take), so that what the take starts can be timed. False when it was never taken.
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        const Vec3 from = grip(tool), to = grip(target);
        press(from);
        bool taken = false;
        for (int k = 1; k <= steps && !taken; ++k) {
            move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
            taken = !at(tool).get_component<engine::BoxCollider2D>()->enabled();
        }
        release();
        return taken;
    }

    // Rubs a w x h area around the mask's centre in rows until counter.maskcount moves on (or `passes`
    // rubs are done); returns the rubs it took.
    int rub(const std::string& path, int passes = 6) {
        const Vec3 centre = at(path).position();
        const float w = 4.0f, h = 4.9f;
        const int before = masks();
        press(centre + Vec3{-w / 2, h / 2, 0});
        int done = 0;
        for (; done < passes && masks() == before; ++done) {
            int row = 0;
            for (float y = h / 2; y >= -h / 2 - 1e-3f; y -= 0.45f, ++row)
                for (int k = 0; k <= 10; ++k) {
                    const float t = static_cast<float>(k) / 10;
                    move(centre + Vec3{(row % 2 ? 1 - t : t) * w - w / 2, y, 0});
                }
        }
        release();
        return done;
    }

    int count() const { return game::counter::instance ? game::counter::instance->brokendslr : -1; }
    int masks() const { return game::counter::instance ? game::counter::instance->maskcount : -1; }
    // Switched on by the script (its parent may still be hidden).
    bool hint(int slot) {
        GameObject* h = game::indications::instance->Indications.at(static_cast<std::size_t>(slot)).get();
        return h && h->active_self();
    }
    bool effect_playing(int slot) {
        return game::particles::instance->actvivity.at(static_cast<std::size_t>(slot))->is_playing();
    }
    bool collider_on(const std::string& path) {
        auto* c = at(path).get_component<engine::BoxCollider2D>();
        return c && c->takes_part();
    }
    engine::Vec2 local(const std::string& path) { return at(path).local_position().xy(); }

    // ---- the script up to a given point ----
    void play_lens() {
        tap(kLens);
        seconds(2.3);  // four legs, then the new lens comes in
        carry(kNewLens, kMount);
        seconds(0.6);
    }
    void play_cover() {
        tap(kCover);
        seconds(2.6);  // three legs, then the brush comes in
    }
    void play_masks() {
        rub(mask(0));
        rub(mask(1));
        seconds(2.1);  // the brush leaves, the tray comes in
    }
    void play_buttons(int n = 14) {
        for (int i = 0; i < n; ++i) {
            carry(broken(i), kTrayTarget);
            seconds(0.6);
        }
        if (n == 14) seconds(0.5);  // the screwdriver comes in
    }
    void play_old_screws(int n = 3) {
        for (int i = 0; i < n; ++i) {
            carry(kDriver, old_screw(i));
            seconds(6.1);  // 1 s on the screw, 3 s turning, the fall and the way back
        }
    }
    void play_cap() {
        carry(kCap, kTrayTarget);
        seconds(2.3);  // over the tray, into it, the tray leaves, the holder comes
    }
    void play_new_buttons(int from = 0, int to = 14) {
        for (int i = from; i < to; ++i) {
            carry(fresh(i), slot(i));
            seconds(0.6);
        }
    }
    void play_cell() {
        carry(kCell, kBay);
        seconds(4.6);  // into the bay, then the holder leaves and the new screws come
    }
    void play_new_screws(int n = 3) {
        for (int i = 0; i < n; ++i) {
            carry(new_screw(i), hole(i));
            seconds(0.6);
        }
        if (n == 3) seconds(2.0);  // the screwdriver comes back
    }
    void play_tightening(int n = 3) {
        for (int i = 0; i < n; ++i) {
            carry(kDriver, hole(i));
            seconds(i < 2 ? 4.6 : 5.6);
        }
    }
    void play_to_last_part() {
        play_lens();
        play_cover();
        play_masks();
        play_buttons();
        play_old_screws();
        play_cap();
        play_new_buttons();
        play_cell();
        play_new_screws();
        play_tightening();
    }

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;
};

}  // namespace dslr_test
