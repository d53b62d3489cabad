#pragma once
// A world with a main camera (1920 x 1080 px, 100 px per unit, origin of the world in the screen's
// centre), probes that record what the engine tells components, and pointer helpers that go through the
// real feeding path one frame at a time.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

namespace input_test {

using Events = std::vector<std::string>;

// Records "name:down", "name:drag", "name:up", "name:enter:other", "name:exit:other".
struct Probe : engine::Component {
    Events* log = nullptr;
    std::string label() const { return object().name(); }
    void on_pointer_down() override { log->push_back(label() + ":down"); }
    void on_pointer_drag() override { log->push_back(label() + ":drag"); }
    void on_pointer_up() override { log->push_back(label() + ":up"); }
    void on_trigger_enter(engine::Collider2D& other) override {
        log->push_back(label() + ":enter:" + other.object().name());
    }
    void on_trigger_exit(engine::Collider2D& other) override {
        log->push_back(label() + ":exit:" + other.object().name());
    }
};

// Keeps what the frame's components saw of the input (the world ages it at the end of every frame).
struct Watcher : engine::Component {
    engine::Input seen;
    void update() override { seen = world().input(); }
};

class InputWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    InputWorld() {
        auto& cam = w.create_object("Main Camera");
        cam.set_tag(std::string(engine::Camera::kMainCameraTag));
        cam.set_position({0, 0, -10});
        camera = &cam.add_component<engine::Camera>();
        watcher = &cam.add_component<Watcher>();
    }

    // An object at `pos` with a box collider and a probe writing into `log`.
    engine::GameObject& box(const std::string& name, engine::Vec3 pos, engine::Vec2 size = {1, 1},
                            engine::GameObject* parent = nullptr) {
        auto& o = w.create_object(name, parent);
        o.set_position(pos);
        o.add_component<engine::BoxCollider2D>().size = size;
        o.add_component<Probe>().log = &log;
        return o;
    }
    engine::GameObject& circle(const std::string& name, engine::Vec3 pos, float radius) {
        auto& o = w.create_object(name);
        o.set_position(pos);
        o.add_component<engine::CircleCollider2D>().radius = radius;
        o.add_component<Probe>().log = &log;
        return o;
    }
    static engine::SpriteRenderer& sprite(engine::GameObject& o, const std::string& layer, int order) {
        auto& sr = o.add_component<engine::SpriteRenderer>();
        sr.set_sorting_layer_name(layer);
        sr.set_sorting_order(order);
        return sr;
    }

    engine::Vec2 screen_of(engine::Vec3 world_point) const { return camera->world_to_screen(world_point); }
    engine::Input& input() { return w.input(); }
    // The input as the last frame's update saw it.
    const engine::Input& seen() const { return watcher->seen; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(kFrame);
    }
    // Each one frame, as a finger or mouse would do it.
    void press(engine::Vec3 at) {
        input().feed_pointer_move(screen_of(at));
        input().feed_pointer_button(true);
        step();
    }
    void move(engine::Vec3 to) {
        input().feed_pointer_move(screen_of(to));
        step();
    }
    void release() {
        input().feed_pointer_button(false);
        step();
    }
    // Only the pointer events (boxes on one spot also touch each other).
    Events take_pointer() {
        Events out;
        for (auto& e : take())
            if (e.find(":enter:") == std::string::npos && e.find(":exit:") == std::string::npos) out.push_back(e);
        return out;
    }
    Events take() {
        Events out = std::move(log);
        log.clear();
        return out;
    }

    engine::World w;
    engine::Camera* camera = nullptr;
    Watcher* watcher = nullptr;
    Events log;
};

}  // namespace input_test
