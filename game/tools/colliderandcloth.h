#pragma once
// On a board: a short "clean" each time a cloth touches it.
#include "engine/core/component.h"

namespace game {

class colliderandcloth : public engine::Component {
public:
    void on_trigger_enter(engine::Collider2D& other) override;
};

}  // namespace game
