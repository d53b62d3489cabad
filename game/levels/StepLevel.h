#pragma once
// A level set up wholly in its scene file: a table of steps played in order, each a part dropped onto a
// target, a tap on an object, or a dirt mask rubbed clean, each with what follows it. The last step completes
// the level. It sits on the level's root, beside the level's `indications` (hint slots); the count of steps
// done lives on it, so nothing outside the level keeps the level's state.
//
//   drop  a held part whose tag is `part` touches `target`: the part is taken (the kit's consume) and goes
//         `back` (a tool used again), `fit`s onto the target (at `at` from its position, settled), or `hide`s.
//         A held part touching the target of another drop step, or this one with the wrong tag, is refused.
//   tap   `target` is tapped: its TapTrigger binds op "Tapped" to this object.
//   rub   the mask `target` (QuorinMasking and its terynaam) completes; the mask then stops taking strokes.
//
// What follows a step, in this order: `off` objects and `hintsOff`, `effect` and `sound`, `moves` (all at
// once), then, once the moves are done, `on` objects and `hintsOn`.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class ParticleSystem;
}

namespace game {

struct StepMove {
    engine::Ref<engine::GameObject> object;
    engine::Vec2 to{};  // local position
    float seconds = 0.5f;

    void reflect(engine::Reflector& r);
};

struct LevelStep {
    enum class Kind : int { Drop, Tap, Rub };
    enum class Fate : int { Back, Fit, Hide };

    Kind kind = Kind::Drop;
    std::string part;
    engine::Ref<engine::GameObject> target;
    Fate then = Fate::Back;
    engine::Vec2 at{};
    float seconds = 0.4f;  // how long a taken part takes to go back or onto its target

    std::vector<engine::Ref<engine::GameObject>> off, on;
    std::vector<int> hintsOff, hintsOn;
    std::vector<StepMove> moves;
    engine::Ref<engine::ParticleSystem> effect;
    std::string sound;

    void reflect(engine::Reflector& r);
};

class StepLevel : public engine::Component {
public:
    std::vector<LevelStep> steps;
    // From the last step to the level-complete panel.
    float completeDelay = 1.0f;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void update() override;

    // A tap on the object pressed now: the step if it is the current tap step, else nothing.
    void Tapped();
    // The level-complete panel (the last step, or the skip offer).
    void Complete();

    int steps_done() const { return done_; }

private:
    const LevelStep* current() const;
    void check_steps() const;
    void take_drop();
    void dropped(const LevelStep& step, engine::GameObject& part);
    void finish_step();
    void hint(int slot, bool on);

    int done_ = 0;
};

}  // namespace game
