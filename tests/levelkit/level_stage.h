#pragma once
// A device level from its own scene file on a bare stage, booted headless by the harness and driven
// through the real input path one 60 Hz frame at a time. Each device's fixture derives from it and adds
// the steps of its level.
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

// The harness, after the component types are known.
struct Booted {
    Booted() { register_types_once(); }
};

class LevelStage : Booted {
public:
    // Loads the stage file; the level flow starts first and the level's root is shown a frame later, as
    // choosing the level does.
    LevelStage(const std::filesystem::path& stage_file, const std::string& root) : world(harness.world()) {
        game::MainMenu::settingPanelCheck = false;
        loaded = harness.load_file(stage_file.string());
        frames(1);
        if (GameObject* r = world.find_any(root)) r->set_active(true);
        // Objects by the path they have in the file: the scripts re-parent many of them.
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
    // Runs frames until `done` holds (at most `limit`); the frames it took, or -1.
    template <class Pred>
    int frames_until(Pred done, int limit = 600) {
        for (int f = 0; f <= limit; ++f) {
            if (done()) return f;
            frames(1);
        }
        return -1;
    }

    // Where a press picks the object up, and where a drop aims: its collider's centre.
    Vec3 grip(const std::string& path) {
        return engine::Camera::main(world)->screen_to_world(harness.screen_point(at(path)));
    }
    // Picks the tool up, carries it to `to` in even steps and lets go.
    void carry(const std::string& tool, Vec3 to, int steps = 12) {
        const Vec3 from = grip(tool);
        press(from);
        for (int k = 1; k <= steps; ++k) move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
        release();
    }
    void carry(const std::string& tool, const std::string& target) { carry(tool, grip(target)); }
    // Carries the tool toward the target only until the target takes it, then lets go (the frame after the
    // take), so that what the take starts can be timed. False when it was never taken.
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        GameObject& t = at(tool);
        const Vec3 from = grip(tool), to = grip(target);
        press(from);
        bool taken = false;
        for (int k = 1; k <= steps && !taken; ++k) {
            move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
            taken = !t.get_component<engine::BoxCollider2D>()->enabled();
        }
        release();
        return taken;
    }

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

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;
};

}  // namespace level_test
