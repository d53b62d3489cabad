#include "game/levels/StepChain.h"

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace game {

StepChain::StepChain(engine::Component& owner) : state_(std::make_shared<State>()) {
    state_->owner = owner.ref();
}

StepChain& StepChain::act(std::function<void()> action) {
    state_->steps.push_back({std::move(action), {}});
    return *this;
}

StepChain& StepChain::add_tween(engine::GameObject* o,
                                std::function<engine::Tween*(engine::GameObject&)> make) {
    engine::Ref<engine::GameObject> target = o ? o->ref() : engine::Ref<engine::GameObject>();
    state_->steps.push_back({{}, [target, make = std::move(make)]() -> engine::Tween* {
                                 engine::GameObject* t = target.get();
                                 return t ? make(*t) : nullptr;
                             }});
    return *this;
}

StepChain& StepChain::move(engine::GameObject* o, engine::Vec2 to, float seconds) {
    return add_tween(o, [to, seconds](engine::GameObject& t) {
        return &t.world().tweens().move_local(t, {to.x, to.y, 0}, seconds);
    });
}

StepChain& StepChain::jump(engine::GameObject* o, engine::Vec2 to, float power, int jumps, float seconds) {
    return add_tween(o, [to, power, jumps, seconds](engine::GameObject& t) {
        return &t.world().tweens().jump_local(t, {to.x, to.y, 0}, power, jumps, seconds);
    });
}

StepChain& StepChain::scale(engine::GameObject* o, engine::Vec3 to, float seconds) {
    return add_tween(o, [to, seconds](engine::GameObject& t) { return &t.world().tweens().scale(t, to, seconds); });
}

void StepChain::run() {
    auto state = std::move(state_);
    state_ = std::make_shared<State>();
    if (state) run_from(state, 0);
}

void StepChain::run_from(const std::shared_ptr<State>& state, std::size_t index) {
    for (; index < state->steps.size(); ++index) {
        if (!state->owner) return;
        Step& step = state->steps[index];
        if (step.action) {
            step.action();
            continue;
        }
        if (engine::Tween* t = step.tween()) {
            t->on_complete([state, next = index + 1] { run_from(state, next); });
            return;
        }
    }
}

}  // namespace game
