#pragma once
// Switches an object off when its cue comes (an animation event, a button, a delayed call): the gameplay
// scene's loading canvas once its curtain has lifted, so the canvas and its spinning logo stop running.
#include "engine/core/component.h"

namespace game {

class HideOnCue : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;  // none: this object

    void reflect(engine::Reflector& r) override;
    void Hide();
};

}  // namespace game
