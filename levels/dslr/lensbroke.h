#pragma once
// The DSLR camera's lens swap: a tap knocks the cracked lens off, then the new lens is dropped onto the
// mount this component sits on (own tag "cap"). No step counter moves; the tap on the upper cover that
// comes next belongs to Dslrcamera.
#include <vector>

#include "engine/core/component.h"

namespace game {

class lensbroke : public engine::Component {
public:
    // 1 the cracked lens, 2 the new lens (tag "newbutton"), 3 the upper cover, tappable once the lens is in.
    std::vector<engine::Ref<engine::GameObject>> LansBroke;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // Bound to the tap on the cracked lens.
    void BrokelensOut();

private:
    void new_lens_fitted(engine::GameObject& lens);
    engine::GameObject* lens(int slot) const;
};

}  // namespace game
