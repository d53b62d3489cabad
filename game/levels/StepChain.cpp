/*
 * Collects a script as a list of steps in a shared state, then plays it by index. The builder
 * calls only append or adjust steps; nothing moves until run hands the state to run_from. That
 * loop runs actions on the spot and leaves at each tween it has to wait for, and the tween's
 * completion callback re-enters it at the next index. Since the callback holds the state, a chain
 * built as a temporary outlives the statement that made it.
 */
#include "game/levels/StepChain.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/levels/levelkit.h"

namespace game {

StepChain::StepChain(engine::Component& owner) : state_(std::make_shared<State>()) {
    state_->owner = owner.ref();
}

StepChain& StepChain::act(std::function<void()> action) {
    state_->steps.push_back({std::move(action), {}, {}, true, {}});
    return *this;
}

StepChain& StepChain::add_tween(engine::GameObject* o,
                                std::function<engine::Tween*(engine::GameObject&)> make) {
    // The target is held as a Ref and looked up when the step is reached, so an object destroyed
    // earlier in the chain yields no tween and the step is passed over; a null `o` ends the same
    // way.
    engine::Ref<engine::GameObject> target = o ? o->ref() : engine::Ref<engine::GameObject>();
    state_->steps.push_back({{},
                             [target, make = std::move(make)]() -> engine::Tween* {
                                 engine::GameObject* t = target.get();
                                 return t ? make(*t) : nullptr;
                             },
                             {}, true, {}});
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

StepChain& StepChain::move_world(engine::GameObject* o, engine::Vec3 to, float seconds) {
    return add_tween(o, [to, seconds](engine::GameObject& t) { return &t.world().tweens().move(t, to, seconds); });
}

StepChain& StepChain::rotate(engine::GameObject* o, float degrees, float seconds) {
    return add_tween(o, [degrees, seconds](engine::GameObject& t) {
        return &t.world().tweens().rotate(t, degrees, seconds);
    });
}

StepChain& StepChain::rotate_local(engine::GameObject* o, float degrees, float seconds) {
    return add_tween(o, [degrees, seconds](engine::GameObject& t) {
        return &t.world().tweens().rotate_local(t, degrees, seconds);
    });
}

StepChain& StepChain::fade(engine::GameObject* o, float alpha, float seconds) {
    return add_tween(o, [alpha, seconds](engine::GameObject& t) { return level::fade(t, alpha, seconds); });
}

StepChain& StepChain::zoom(float size, float seconds) {
    // The closing hook hangs on the tween, so when level::zoom returns none, zoom_complete is not
    // called either.
    state_->steps.push_back({{}, [size, seconds] { return level::zoom(size, seconds); }, {}, true,
                             [] { level::zoom_complete(); }});
    return *this;
}

StepChain& StepChain::tween(engine::GameObject* o, std::function<engine::Tween*(engine::GameObject&)> make) {
    return add_tween(o, std::move(make));
}

StepChain::Step* StepChain::last_tween() {
    // Modifiers act on the last step only, so they must directly follow their tween; after an act
    // they are logged and change nothing.
    if (state_->steps.empty() || !state_->steps.back().tween) {
        engine::Log::error("StepChain: a tween modifier follows no tween step");
        return nullptr;
    }
    return &state_->steps.back();
}

StepChain& StepChain::ease(engine::Ease e) {
    if (Step* s = last_tween()) s->ease = e;
    return *this;
}

StepChain& StepChain::alongside() {
    if (Step* s = last_tween()) s->wait = false;
    return *this;
}

void StepChain::run() {
    // The builder is left with a fresh empty state, so a second run has no steps to repeat and
    // later builder calls can't grow the list that is playing.
    auto state = std::move(state_);
    state_ = std::make_shared<State>();
    if (state) run_from(state, 0);
}

void StepChain::run_from(const std::shared_ptr<State>& state, std::size_t index) {
    for (; index < state->steps.size(); ++index) {
        // Checked before each step, since the owner may have gone during an earlier action or
        // wait.
        if (!state->owner) return;
        Step& step = state->steps[index];
        if (step.action) {
            step.action();
            continue;
        }
        if (engine::Tween* t = step.tween()) {
            if (step.ease) t->set_ease(*step.ease);
            if (!step.wait) {
                if (step.done) t->on_complete(step.done);
                continue;
            }
            // `next - 1` is this step: for step 0 the callback runs its done hook, then resumes at
            // 1.
            t->on_complete([state, next = index + 1] {
                if (const auto& done = state->steps[next - 1].done) done();
                run_from(state, next);
            });
            return;
        }
    }
}

}  // namespace game
