#pragma once
// A device level from its own scene file on the shared stage of tests/levels/level_stage.json, which holds
// the television and the watch; the one under test is shown as choosing it does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"
#include "common/stage.h"

namespace level_test {

using engine::GameObject;
using engine::Vec3;

class LevelStage : public stage::Stage {
public:
    // `root` is the level panel to show ("Television", "Watch"); its step count is the one count() reads.
    // Paths are given below the root.
    explicit LevelStage(const std::string& root)
        : Stage(std::filesystem::path(__FILE__).parent_path() / "level_stage.json", root, root) {}

    using Stage::carry;
    using Stage::drop_on;
    void carry(const std::string& tool, const std::string& target) { carry(tool, grip(target)); }
    bool drop_on(const std::string& tool, const std::string& target) { return drop_on(tool, grip(target)); }

    int count() const { return level_count(); }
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
};

inline void expect_at(const GameObject& o, float x, float y, const char* what) {
    EXPECT_NEAR(o.local_position().x, x, 1e-3) << what;
    EXPECT_NEAR(o.local_position().y, y, 1e-3) << what;
}

}  // namespace level_test
