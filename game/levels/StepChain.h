#pragma once
// The "then" of a level script: steps run in order. An action runs and the next step follows at once; a
// tween step starts its tween and the next step follows when that tween completes. A chain stops quietly
// when the component that runs it is gone or a tween dies with its target (the scene was unloaded).
//
//   StepChain(*this).move(glass, {-1.45f, 0.12f}, 0.5f).move(glass, {46.22f, 0.17f}, 0.5f)
//       .act([] { level::hint(1, true); }).run();
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace engine {
class Tween;
}

namespace game {

class StepChain {
public:
    explicit StepChain(engine::Component& owner);

    StepChain& act(std::function<void()> action);
    // Local-position tween of `o` to (to.x, to.y, 0).
    StepChain& move(engine::GameObject* o, engine::Vec2 to, float seconds);
    // Local-position jump of `o` to (to.x, to.y, 0).
    StepChain& jump(engine::GameObject* o, engine::Vec2 to, float power, int jumps, float seconds);
    // Local-scale tween of `o`.
    StepChain& scale(engine::GameObject* o, engine::Vec3 to, float seconds);
    // World-position tween of `o`.
    StepChain& move_world(engine::GameObject* o, engine::Vec3 to, float seconds);
    // World / local rotation about z to `degrees`.
    StepChain& rotate(engine::GameObject* o, float degrees, float seconds);
    StepChain& rotate_local(engine::GameObject* o, float degrees, float seconds);
    // Alpha of the sprite renderer on `o`.
    StepChain& fade(engine::GameObject* o, float alpha, float seconds);
    // Orthographic size of the level camera (counter.cameraToZoom); logs "Camera zoom complete!" at the end.
    StepChain& zoom(float size, float seconds);
    // Any tween made on `o` when the step is reached.
    StepChain& tween(engine::GameObject* o, std::function<engine::Tween*(engine::GameObject&)> make);

    // Modifiers of the last tween step.
    StepChain& ease(engine::Ease e);
    // The last tween starts and the chain goes on at once, without waiting for it: a rotate alongside a
    // scale whose end the next step waits for reads `.rotate(o, 90, 1).alongside().scale(o, s, 1)`.
    StepChain& alongside();

    // Starts the first step. A chain runs once.
    void run();

private:
    // A step either acts (tween empty) or starts a tween and waits for it. A step whose object is missing
    // counts as done at once, so the script goes on past a scene fault that was already logged.
    struct Step {
        std::function<void()> action;
        std::function<engine::Tween*()> tween;
        std::optional<engine::Ease> ease;
        bool wait = true;
        std::function<void()> done;  // runs when the tween completes, before the chain goes on
    };
    struct State {
        engine::Ref<engine::Component> owner;
        std::vector<Step> steps;
    };
    static void run_from(const std::shared_ptr<State>& state, std::size_t index);
    StepChain& add_tween(engine::GameObject* o, std::function<engine::Tween*(engine::GameObject&)> make);
    Step* last_tween();

    std::shared_ptr<State> state_;
};

}  // namespace game
