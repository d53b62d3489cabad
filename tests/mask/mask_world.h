#pragma once
// A headless world for mask tests: a main camera (100 px per unit, screen centre at the world origin), the
// EventSystem, a counter with its eight stage panels, and masks built as the scenes build them (quad, renderer
// with a clearing image, mesh collider on a paint layer, QuorinMasking, terynaam). Input goes through the
// engine's feeding API one frame at a time.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>


#include "common/stage_panels.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "game/flow/counter.h"
#include "game/mask/MaskDispatch.h"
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
    engine::GameObject* parent = nullptr;
};

// Rows that hooks were called in, with the counter value each saw.
struct HookLog {
    std::vector<std::string> calls;
};

class MaskWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // `build` adds the test's objects; `panels_active` gives the active flag of the first stage panels (the
    // counter gets one for every index a mask row reads, the rest hidden).
    explicit MaskWorld(std::function<void(MaskWorld&)> build, std::vector<bool> panels_active = {},
                       bool with_event_system = true) {
        reset_statics();
        world.set_build_list({{"Game", [this, build, panels_active, with_event_system](engine::World& w) {
                                   auto& cam = w.create_object("Main Camera");
                                   cam.set_tag(std::string(engine::Camera::kMainCameraTag));
                                   cam.set_position({0, 0, -10});
                                   camera = &cam.add_component<engine::Camera>();
                                   if (with_event_system)
                                       events = &w.create_object("EventSystem").add_component<engine::EventSystem>();
                                   auto& reg = w.create_object("Registries");
                                   registry = &reg.add_component<game::counter>();
                                   const std::size_t n = std::max(panels_active.size(), test_support::mask_panel_count());
                                   for (std::size_t i = 0; i < n; ++i) {
                                       auto& p = w.create_object("Panel" + std::to_string(i));
                                       p.set_active(i < panels_active.size() && panels_active[i]);
                                       registry->panels.push_back(p.ref());
                                   }
                                   if (build) build(*this);
                               },
                               {}}});
        world.load_scene_now(0);
        world.step(kFrame);
    }
    ~MaskWorld() { reset_statics(); }

    // Every stage panel a mask row reads, shown.
    static std::vector<bool> all_panels_active() { return std::vector<bool>(test_support::mask_panel_count(), true); }

    static void reset_statics() {
        game::QuorinMasking::stopTouch = false;
        game::QuorinMasking::total_paint = 0;
        game::MaskDispatch::clear_hooks();
        game::counter::instance.reset();
    }

    game::QuorinMasking& add_mask(const MaskSpec& desc) {
        auto& o = world.create_object(desc.name, desc.parent);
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

    // Every level hook records its name and the counter value it saw.
    void record_hooks() {
        for (const auto& info : game::MaskDispatch::rows()) {
            const auto field = info.field;
            const std::string name(info.hook);
            game::MaskDispatch::set_hook(info.row, [this, field, name] {
                hooks.calls.push_back(name + "=" + std::to_string(game::counter::instance.get()->*field));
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
    game::counter* registry = nullptr;
    HookLog hooks;
};

inline std::uint8_t alpha_at(const game::QuorinMasking& m, int x, int y) {
    return m.pixels()[(std::size_t(y) * m.texWidth() + x) * 4 + 3];
}

}  // namespace mask_test
