#pragma once
// A device level from its own scene file on a bare stage (camera, event system, sound table, registries
// and a level flow manager), booted headless by the harness and driven through the real input path one
// 60 Hz frame at a time. Each device's suite keeps its stage file beside its tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "game/app/MainMenu.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"

namespace bare_stage {

using engine::GameObject;
using engine::Vec3;

inline void register_types_once() {
    static const bool done = [] {
        engine::register_engine_types();
        game::register_game_types();
        return true;
    }();
    (void)done;
}

// The harness, after the component types are known.
struct Booted {
    Booted() { register_types_once(); }
};

class LevelStage : Booted {
public:
    // `stage` is a scene file; `root` the level panel in it, shown a frame after the level flow started.
    LevelStage(const std::filesystem::path& stage, const std::string& root) : world(harness.world()) {
        game::MainMenu::settingPanelCheck = false;
        loaded = harness.load_file(stage.string());
        frames(1);
        if (GameObject* level = world.find_any(root)) level->set_active(true);
        // Objects by the path they have in the file: the script re-parents some of them.
        world.for_each_object([this](GameObject& o) { by_path[o.path()] = o.ref(); });
        frames(1);
    }
    ~LevelStage() { game::MainMenu::settingPanelCheck = false; }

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

    // Where a press picks the object up: its collider's centre.
    Vec3 grip(const std::string& path) {
        const engine::Vec2 p = harness.screen_point(at(path));
        return engine::Camera::main(world)->screen_to_world(p);
    }
    // Picks the tool up, carries it to `to` in even steps and lets go.
    void carry(const std::string& tool, Vec3 to, int steps = 12) {
        const Vec3 from = grip(tool);
        press(from);
        for (int k = 1; k <= steps; ++k) move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
        release();
    }
    void carry(const std::string& tool, const std::string& target) { carry(tool, at(target).position()); }
    // Carries the tool toward the target only until the target takes it, then lets go (the frame after the
    // take). False when it was never taken.
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        GameObject& t = at(tool);
        const Vec3 from = grip(tool), to = at(target).position();
        press(from);
        bool taken = false;
        for (int k = 1; k <= steps && !taken; ++k) {
            move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
            taken = !t.get_component<engine::BoxCollider2D>()->enabled();
        }
        release();
        return taken;
    }

    // Switched on by the script (the view it lies in may still be hidden).
    bool hint(int slot) {
        GameObject* h = game::indications::instance->Indications.at(static_cast<std::size_t>(slot)).get();
        return h && h->active_self();
    }
    static bool effect_playing(int slot) {
        return game::particles::instance->actvivity.at(static_cast<std::size_t>(slot))->is_playing();
    }
    bool collider_on(const std::string& path) {
        auto* c = at(path).get_component<engine::BoxCollider2D>();
        return c && c->takes_part();
    }
    game::counter& registry() const { return *game::counter::instance; }

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;
};

inline void expect_at(const GameObject& o, float x, float y, const char* what) {
    EXPECT_NEAR(o.local_position().x, x, 1e-3) << what;
    EXPECT_NEAR(o.local_position().y, y, 1e-3) << what;
}

}  // namespace bare_stage
