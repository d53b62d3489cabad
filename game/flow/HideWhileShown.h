#pragma once
// Keeps one object off for as long as another is shown: the level's settings button while the intro story
// plays, so it is not drawn over the story. It acts only when the watched object is shown
// or hidden, so whatever else switches the target meanwhile is left alone. It sits on an object of the
// hosting scene, so the story file needs to know nothing of the HUD.
#include "engine/core/component.h"

namespace game {

class HideWhileShown : public engine::Component {
public:
    engine::Ref<engine::GameObject> shown;   // watched
    engine::Ref<engine::GameObject> target;  // off while `shown` is shown

    void reflect(engine::Reflector& r) override;
    void update() override;

private:
    int was_shown_ = -1;  // not looked at yet
};

}  // namespace game
