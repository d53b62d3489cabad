#pragma once
// Keeps another object off for as long as this one is shown: the level HUD (settings, skip) while the
// intro story plays, so nothing of a level is drawn over the story. The target comes back when this object
// is hidden or goes away.
#include "engine/core/component.h"

namespace game {

class HideWhileShown : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;

    void reflect(engine::Reflector& r) override;
    void on_enable() override;
    void on_disable() override;
};

}  // namespace game
