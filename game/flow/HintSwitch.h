#pragma once
// The settings panel's switch for the idle hint: two pictures (on, off), one shown, and the stored
// "HintsOn" preference they stand for (on unless turned off).
#include "engine/core/component.h"

namespace game {

class HintSwitch : public engine::Component {
public:
    engine::Ref<engine::GameObject> on;   // shown while hints are on; a press turns them off
    engine::Ref<engine::GameObject> off;  // the other way round

    void reflect(engine::Reflector& r) override;
    void start() override;

    void Toggle();

private:
    void show(bool hints_on);
};

}  // namespace game
