#pragma once
// Sizes its camera so one world unit covers `pixelsToUnits` screen pixels.
#include "engine/core/component.h"

namespace game {

class UPixelPerfectCamera : public engine::Component {
public:
    float pixelsToUnits = 100;

    void reflect(engine::Reflector& r) override;
    void awake() override;
};

}  // namespace game
