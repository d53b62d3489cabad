#pragma once
// A level from its own scene file on a bare stage, booted headless by the harness: the real level objects
// and art, driven through the real input path one 60 Hz frame at a time. The level panel under test is
// shown after the first frame, as choosing a level does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "game/app/MainMenu.h"
#include "game/flow/LevelState.h"
#include "platform/sdl/harness.h"

namespace stage {

using engine::GameObject;
using engine::Vec3;

struct Booted {
    Booted() { walkthrough::register_types_once(); }
};

class Stage : Booted {
public:
    // `file` is the stage's scene file, `root` the level panel to show. Paths given to at() are tried below
    // `prefix` first ("" for full paths).
    Stage(const std::filesystem::path& file, const std::string& root, std::string prefix = "")
        : world(harness.world()), prefix_(std::move(prefix)) {
        game::MainMenu::settingPanelCheck = false;
        loaded = harness.load_file(file.string());
        // The level flow starts first; the level panel is shown later.
        frames(1);
        if (GameObject* level = world.find_any(root)) {
            level->set_active(true);
            root_ = level->ref();
        }
        // Objects by the path they have in the file: the script re-parents some of them.
        world.for_each_object([this](GameObject& o) { by_path[o.path()] = o.ref(); });
        frames(1);
    }
    ~Stage() { game::MainMenu::settingPanelCheck = false; }

    // The state of the level under test (its LevelState on the level's root), and one of its counts (-1
    // without one).
    game::LevelState* level_state() const {
        const GameObject* r = root_.get();
        return r ? game::LevelState::of(*r) : nullptr;
    }
    int level_count(std::string_view name = "steps") const {
        const game::LevelState* s = level_state();
        return s ? s->value(name) : -1;
    }

    GameObject& at(const std::string& path) {
        auto it = prefix_.empty() ? by_path.end() : by_path.find(prefix_ + "/" + path);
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
    // Picks the tool up, carries it to `to` in even steps and lets go.
    void carry(const std::string& tool, Vec3 to, int steps = 12) {
        const Vec3 from = grip(tool);
        press(from);
        for (int k = 1; k <= steps; ++k) move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
        release();
    }
    // Carries the tool toward the target only until the target takes it, then lets go (the frame after the
    // take), so what follows is timed from the drop; one more frame is held still over the target for a
    // contact that only the last step made. False when it was never taken.
    bool drop_on(const std::string& tool, Vec3 to, int steps = 12) {
        auto* collider = at(tool).get_component<engine::BoxCollider2D>();
        const Vec3 from = grip(tool);
        press(from);
        bool taken = false;
        for (int k = 1; k <= steps + 1 && !taken; ++k) {
            move(lerp(from, to, static_cast<float>(std::min(k, steps)) / static_cast<float>(steps)));
            taken = !collider->enabled();
        }
        release();
        return taken;
    }

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;

private:
    std::string prefix_;
    engine::Ref<GameObject> root_;
};

}  // namespace stage
