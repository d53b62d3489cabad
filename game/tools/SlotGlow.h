#pragma once
// Parts that look alike but each fit one slot only: while one of them is carried, the slot it fits
// glows, and goes dark again when the part is let go or taken. parts[i] fits the slot that glows[i]
// marks; two parts may share a glow (either fits that one slot), and a glow stays dark once a part that
// fits it is in for good. Configured in the level's scene file; the level's own steps know nothing of it.
#include <vector>

#include "engine/core/component.h"

namespace game {

class SlotGlow : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> parts;
    std::vector<engine::Ref<engine::GameObject>> glows;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;

    // The glow that should show now: the one of the carried part, unless its slot is taken; null for none.
    engine::GameObject* wanted() const;

private:
    engine::GameObject* shown_ = nullptr;
    bool started_ = false;
};

}  // namespace game
