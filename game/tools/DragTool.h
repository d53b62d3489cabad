#pragma once
// What the three draggable tool components share: press, follow the finger, release and snap back.
// A tool knows nothing about targets; a level controller on the target consumes it by clearing `isColide`
// and switching its collider off, after which the release leaves it where the level puts it.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/particle_system.h"

namespace game {

// A parameterless event; raised by the tool, free for anyone to subscribe to.
class ToolEvent {
public:
    void add_listener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void invoke() const {
        for (const auto& f : listeners_) f();
    }

private:
    std::vector<std::function<void()>> listeners_;
};

class DragTool : public engine::Component {
public:
    bool isColide = false;  // held; a level clears it to consume the tool
    // In place for good (fitted, or thrown into a tray): a press no longer picks it up, whatever switches
    // its collider on later; only a step that takes it out again clears it.
    bool settled = false;
    engine::Vec3 originalScale{1, 1, 1};
    engine::Vec3 offset{};
    engine::Vec3 originalPosition{};
    float assemblingScale = 1;
    bool isTranslate = false;
    bool isAssembling = false;
    bool isAnimate = false;
    bool showIndicator = false;
    engine::Ref<engine::GameObject> ind;
    engine::Ref<engine::ParticleSystem> particlesOnTap;
    engine::Ref<engine::AudioSource> audioOnInteraction;

    ToolEvent ActionDownEvent;
    ToolEvent ActionMoveEvent;
    ToolEvent ActionUpEvent;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_pointer_down() override;
    void on_pointer_drag() override;
    void on_pointer_up() override;

    // Runs once the tool is back where it was picked up.
    void OnMouseUpWokring();

    // A target the tool touched while held did not take it (see level::refuse). Let go while still on it,
    // the tool answers: a short shake on its way back, a soft sound, and the vibration when it is on.
    void refused_by(engine::Collider2D& target);
    void on_trigger_exit(engine::Collider2D& other) override;
    static constexpr float kShakeDegrees = 9;
    static constexpr float kShakeStep = 0.06f;

protected:
    // How the variants differ.
    struct Variant {
        bool water = true;            // has a `shower` and plays "water" while held
        int drag_sorting_order = 31;  // set on the own renderer on press
        bool indicator_on_press = true;  // false: the indicator hides on press and shows on release
        bool early_release_guard = false;  // settings flag and `isColide` tested together first
    };
    explicit DragTool(Variant v) : variant_(v) {}

    // Water tool marker; only the variants with water expose it.
    engine::Ref<engine::GameObject> shower;

private:
    engine::Vec3 pointer_world() const;
    void set_animator(bool on);
    void restore_layers();
    void answer_wrong_drop();

    Variant variant_;
    int fade_generation_ = 0;
    engine::Ref<engine::Collider2D> refused_by_;
};

}  // namespace game
