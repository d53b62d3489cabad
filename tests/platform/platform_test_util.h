/*
 * Lets a platform test describe objects in scene files and then check what the engine did with
 * them through small components. register_test_types enters those components in the shared type
 * registry, so it has to run before a scene that names them is built. Their reflect methods tie
 * key names to members, and Probe also copies some of its state on waking for later comparison.
 * The other components turn drag, trigger and pause callbacks into a new position, a log line or a
 * count.
 */
#pragma once
// Shared bits of the platform tests: a scratch folder, files written into it, and small components that
// expose what scene loading and input did to them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/temp_dir.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace platform_test {

// A fresh folder, removed afterwards.
struct TempDir : test_support::TempDir {
    TempDir() : test_support::TempDir("mendery-test") {}
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Copies the stream to its end byte for byte, since binary mode leaves line endings alone. A
    // file that can't be opened gives an empty string, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProbeRow {
    int id = 0;
    engine::Ref<engine::GameObject> object;
    void reflect(engine::Reflector& r) {
        r.field("id", id);
        r.field("object", object);
    }
};

// Every kind of field a scene file can set, and what it saw when it woke up.
class Probe : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color color{};
    engine::Color32 c32{};
    std::vector<int> ints;
    std::vector<std::string> names;
    int mode = 0;
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> slots;
    engine::Ref<engine::SpriteRenderer> renderer;
    engine::Ref<engine::Collider2D> any;
    std::vector<engine::Ref<engine::Collider2D>> colliders;
    std::shared_ptr<engine::Sprite> sprite;
    std::vector<ProbeRow> rows;

    // Starts at -1 so that a Probe that never woke differs from one that woke with count still at
    // its default 0.
    int count_at_awake = -1;
    bool target_at_awake = false;
    bool renderer_at_awake = false;

    void awake() override {
        count_at_awake = count;
        target_at_awake = static_cast<bool>(target);
        renderer_at_awake = static_cast<bool>(renderer);
    }

    void reflect(engine::Reflector& r) override {
        static const engine::EnumNames kModes{{"Off", "Slow", "Fast"}};
        r.field("flag", flag);
        r.field("count", count);
        r.field("speed", speed);
        r.field("label", label);
        r.field("v2", v2);
        r.field("v3", v3);
        r.field("color", color);
        r.field("c32", c32);
        r.field("ints", ints);
        r.field("names", names);
        r.field_enum("mode", mode, kModes);
        r.field("target", target);
        r.field("slots", slots);
        r.field("renderer", renderer);
        r.field("any", any);
        r.field("colliders", colliders);
        r.field("sprite", sprite);
        r.field("rows", rows);
    }
};

// Follows the pointer while it is dragged.
class Follower : public engine::Component {
public:
    void on_pointer_drag() override {
        engine::Camera* cam = engine::Camera::main(world());
        const engine::Vec3 p = cam->screen_to_world(world().input().pointer_position());
        // Takes only x and y from the pointer and keeps the object's own z, so dragging never
        // changes its depth.
        object().set_position({p.x, p.y, object().position().z});
    }
};

// Logs each collider that enters its trigger.
class TriggerLog : public engine::Component {
public:
    void on_trigger_enter(engine::Collider2D& other) override {
        // The trigger's owner comes first: Apple entering Basket logs "Basket got Apple".
        engine::Log::info(object().name() + " got " + other.object().name());
    }
};

// Counts pause notifications.
class PauseLog : public engine::Component {
public:
    int pauses = 0, resumes = 0;
    // The conditional yields the counter itself, so the increment lands on the member: true,
    // false, true leaves pauses at 2 and resumes at 1.
    void on_application_pause(bool paused) override { ++(paused ? pauses : resumes); }
};

inline void register_test_types() {
    auto& r = engine::TypeRegistry::get();
    r.add<Probe>("Probe");
    r.add<Follower>("Follower");
    r.add<TriggerLog>("TriggerLog");
    r.add<PauseLog>("PauseLog");
}

}  // namespace platform_test
