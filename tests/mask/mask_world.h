#pragma once
// A headless world for mask tests: a main camera (100 px per unit, screen centre at the world origin), the
// EventSystem, a level (root "Level" with its LevelState and stage panels), and masks built as the scenes
// build them (quad, renderer with a clearing image, mesh collider on a paint layer, QuorinMasking, terynaam),
// in that level unless told otherwise. Input goes through the engine's feeding API one frame at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>


#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "game/flow/LevelState.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"

namespace mask_test {

constexpr int kPaintLayer = 8;

// A clearing image of w x h, opaque brown dirt; `transparent_share` of its pixels (from the bottom row up)
// fully transparent.
inline std::shared_ptr<engine::Texture> dirt(int w, int h, float transparent_share = 0.0f) {
    auto t = std::make_shared<engine::Texture>(w, h, "dirt");
    auto& px = t->pixels();
    const auto clear = static_cast<std::size_t>(transparent_share * static_cast<float>(w * h) + 0.5f);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        px[i * 4] = 120, px[i * 4 + 1] = 90, px[i * 4 + 2] = 50;
        px[i * 4 + 3] = i < clear ? 0 : 230;
    }
    return t;
}

struct MaskSpec {
    std::string name = "Mask";
    engine::Vec3 position{0, 0, 0};
    engine::Vec2 size{2.56f, 2.56f};  // world units: 256 screen px
    std::shared_ptr<engine::Texture> image = dirt(256, 256);
    int layer = kPaintLayer;
    bool collider = true;
    bool watcher = true;  // terynaam
    std::function<void(game::QuorinMasking&)> setup;  // scene values, applied before set-up runs
    engine::GameObject* parent = nullptr;  // null: the level's root
};

// A stage panel of the test level: whether it shows, and whether (and on which count) it takes completed
// masks.
struct StageSpec {
    StageSpec(bool on) : active(on) {}  // NOLINT: a plain flag reads best in the tables
    StageSpec(bool on, std::string c, bool row = true) : active(on), count(std::move(c)), takes_masks(row) {}
    bool active;
    std::string count = "masks";
    bool takes_masks = true;
};

// Rows that hooks were called in, with the count value each saw.
struct HookLog {
    std::vector<std::string> calls;
};

class MaskWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // `build` adds the test's objects; `stages` the level's stage panels "Level/Stage<i>", in the order the
    // level tells them of a completed mask.
    explicit MaskWorld(std::function<void(MaskWorld&)> build, std::vector<StageSpec> stages = {},
                       bool with_event_system = true) {
        reset_statics();
        world.set_build_list({{"Game", [this, build, stages, with_event_system](engine::World& w) {
                                   auto& cam = w.create_object("Main Camera");
                                   cam.set_tag(std::string(engine::Camera::kMainCameraTag));
                                   cam.set_position({0, 0, -10});
                                   camera = &cam.add_component<engine::Camera>();
                                   if (with_event_system)
                                       events = &w.create_object("EventSystem").add_component<engine::EventSystem>();
                                   auto& root = w.create_object("Level");
                                   level = &root.add_component<game::LevelState>();
                                   for (std::size_t i = 0; i < stages.size(); ++i) {
                                       auto& p = w.create_object("Stage" + std::to_string(i), &root);
                                       p.set_active(stages[i].active);
                                       level->stages.push_back(p.ref());
                                       if (stages[i].takes_masks)
                                           level->maskStages.push_back({p.ref(), stages[i].count});
                                   }
                                   if (build) build(*this);
                               },
                               {}}});
        world.load_scene_now(0);
        world.step(kFrame);
    }
    ~MaskWorld() { reset_statics(); }

    // Every stage panel a mask row reads, shown.

    static void reset_statics() {
        game::QuorinMasking::stopTouch = false;
        game::QuorinMasking::total_paint = 0;
    }

    game::QuorinMasking& add_mask(const MaskSpec& desc) {
        auto& o = world.create_object(desc.name, desc.parent ? desc.parent : &level->object());
        o.set_position(desc.position);
        o.set_layer(desc.layer);
        auto& mf = o.add_component<engine::MeshFilter>();
        mf.mesh().size = desc.size;
        auto& mr = o.add_component<engine::MeshRenderer>();
        if (desc.image) mr.material().set_main_texture(desc.image);
        if (desc.collider) o.add_component<engine::MeshCollider>();
        auto& m = o.add_component<game::QuorinMasking>();
        m.paintLayerMask = 1 << kPaintLayer;
        if (desc.setup) desc.setup(m);
        if (desc.watcher) o.add_component<game::terynaam>();
        return m;
    }

    // Every stage's hook records the stage's name and the value its count had.
    void record_hooks() {
        for (const auto& row : level->maskStages) {
            const engine::Ref<engine::GameObject> stage = row.stage;
            const std::string count = row.count;
            level->on_mask(stage.get(), [this, stage, count] {
                hooks.calls.push_back(stage->name() + "=" + std::to_string(level->value(count)));
            });
        }
    }

    // Screen point over texel (tx, ty) of a 256 x 256 mask of the default size centred at `centre`.
    engine::Vec2 texel(int tx, int ty, engine::Vec3 centre = {0, 0, 0}) const {
        const engine::Vec2 c = camera->world_to_screen(centre);
        return {c.x - 128.0f + static_cast<float>(tx) + 0.5f, c.y - 128.0f + static_cast<float>(ty) + 0.5f};
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    void press(engine::Vec2 at) {
        world.input().feed_pointer_move(at);
        world.input().feed_pointer_button(true);
        step();
    }
    void drag(engine::Vec2 to) {
        world.input().feed_pointer_move(to);
        step();
    }
    void release() {
        world.input().feed_pointer_button(false);
        step();
    }

    engine::World world;
    engine::Camera* camera = nullptr;
    engine::EventSystem* events = nullptr;
    game::LevelState* level = nullptr;
    HookLog hooks;
};

inline std::uint8_t alpha_at(const game::QuorinMasking& m, int x, int y) {
    return m.pixels()[(std::size_t(y) * m.texWidth() + x) * 4 + 3];
}

}  // namespace mask_test
