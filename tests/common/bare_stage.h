#pragma once
// A device level from its own scene file on a bare stage (camera, event system, sound table, registries
// and a level flow manager), booted headless by the harness and driven through the real input path one
// 60 Hz frame at a time. Each device's suite keeps its stage file beside its tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/stage.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/particle_system.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"

namespace bare_stage {

using engine::GameObject;
using engine::Vec3;

// The shared stage with what the console's and the headphones' tests ask of it besides.
class LevelStage : public stage::Stage {
public:
    // `stage` is a scene file; `root` the level panel in it, shown a frame after the level flow started.
    LevelStage(const std::filesystem::path& stage, const std::string& root) : Stage(stage, root) {}

    using Stage::carry;
    using Stage::drop_on;
    void carry(const std::string& tool, const std::string& target) { carry(tool, at(target).position()); }
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        return drop_on(tool, at(target).position(), steps);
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
};

inline void expect_at(const GameObject& o, float x, float y, const char* what) {
    EXPECT_NEAR(o.local_position().x, x, 1e-3) << what;
    EXPECT_NEAR(o.local_position().y, y, 1e-3) << what;
}

}  // namespace bare_stage
