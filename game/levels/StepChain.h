#pragma once
// The "then" of a level script: steps run in order. An action runs and the next step follows at once; a
// tween step starts its tween and the next step follows when that tween completes. A chain stops quietly
// when the component that runs it is gone or a tween dies with its target (the scene was unloaded).
//
//   StepChain(*this).move(glass, {-1.45f, 0.12f}, 0.5f).move(glass, {46.22f, 0.17f}, 0.5f)
//       .act([] { level::hint(1, true); }).run();
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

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

    // Starts the first step. A chain runs once.
    void run();

private:
    // A step either acts (tween empty) or starts a tween and waits for it. A step whose object is missing
    // counts as done at once, so the script goes on past a scene fault that was already logged.
    struct Step {
        std::function<void()> action;
        std::function<engine::Tween*()> tween;
    };
    struct State {
        engine::Ref<engine::Component> owner;
        std::vector<Step> steps;
    };
    static void run_from(const std::shared_ptr<State>& state, std::size_t index);
    StepChain& add_tween(engine::GameObject* o, std::function<engine::Tween*(engine::GameObject&)> make);

    std::shared_ptr<State> state_;
};

}  // namespace game
