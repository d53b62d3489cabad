#pragma once
// A device level from its own scene file on a bare stage (tests/levels/level_stage.json), booted headless
// by the harness: the real level objects and art, driven through the real input path one 60 Hz frame at a
// time. The stage holds the television and the watch; the one under test is shown as choosing it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"

namespace level_test {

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

struct Booted {
    Booted() { register_types_once(); }
};

class LevelStage : Booted {
public:
    // `root` is the level panel to show ("Television", "Watch"); `count` its step counter.
    LevelStage(const std::string& root, std::int32_t game::counter::*count)
        : world(harness.world()), root_(root), count_(count) {
        game::MainMenu::settingPanelCheck = false;
        const auto stage = std::filesystem::path(__FILE__).parent_path() / "level_stage.json";
        loaded = harness.load_file(stage.string());
        // The level flow starts first; the level panel is shown later, as choosing a level does.
        frames(1);
        if (GameObject* level = world.find_any(root)) level->set_active(true);
        // Objects by the path they have in the file: the script re-parents some of them.
        world.for_each_object([this](GameObject& o) { by_path[o.path()] = o.ref(); });
        frames(1);
    }
    ~LevelStage() { game::MainMenu::settingPanelCheck = false; }

    // By the path below the level's root as written in the file ("Back/Screw0"), or any unique name.
    GameObject& at(const std::string& path) {
        auto it = by_path.find(root_ + "/" + path);
        if (it == by_path.end()) it = by_path.find(path);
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

    // Where a press picks the object up, and where a drop aims: its collider's centre.
    Vec3 grip(const std::string& path) {
        const engine::Vec2 p = harness.screen_point(at(path));
        return engine::Camera::main(world)->screen_to_world(p);
    }
    // Picks the tool up, carries it to the target's collider in even steps and lets go.
    void carry(const std::string& tool, Vec3 to, int steps = 12) {
        const Vec3 from = grip(tool);
        press(from);
        for (int k = 1; k <= steps; ++k) move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
        release();
    }
    void carry(const std::string& tool, const std::string& target) { carry(tool, grip(target)); }
    // Carries the tool toward the target only until the target takes it, then lets go (the frame after the
    // take), so what follows is timed from the drop. False when it was never taken.
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        auto* collider = at(tool).get_component<engine::BoxCollider2D>();
        const Vec3 from = grip(tool), to = grip(target);
        press(from);
        bool taken = false;
        // One more frame held still over the target, for a contact that only the last step made.
        for (int k = 1; k <= steps + 1 && !taken; ++k) {
            move(lerp(from, to, static_cast<float>(std::min(k, steps)) / static_cast<float>(steps)));
            taken = !collider->enabled();
        }
        release();
        return taken;
    }

    int count() const { return game::counter::instance ? game::counter::instance.get()->*count_ : -1; }
    // Switched on by the script (the view it lies in may still be hidden).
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
    bool animator_on(const std::string& path) {
        auto* a = at(path).get_component<engine::Animator>();
        return a && a->enabled();
    }
    int sorting_order(const std::string& path) {
        return at(path).get_component<engine::SpriteRenderer>()->sorting_order();
    }
    bool completed() { return world.find_any("LevelComplete")->active_self(); }

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;

private:
    std::string root_;
    std::int32_t game::counter::*count_;
};

inline void expect_at(const GameObject& o, float x, float y, const char* what) {
    EXPECT_NEAR(o.local_position().x, x, 1e-3) << what;
    EXPECT_NEAR(o.local_position().y, y, 1e-3) << what;
}

}  // namespace level_test
