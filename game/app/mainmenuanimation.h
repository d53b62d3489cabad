#pragma once
// The menu's entry: the round buttons grow in and the character walks to its place.
#include "engine/core/component.h"

namespace game {

class mainmenuanimation : public engine::Component {
public:
    engine::Ref<engine::GameObject> play;
    engine::Ref<engine::GameObject> rateus;
    engine::Ref<engine::GameObject> policy;
    engine::Ref<engine::GameObject> setting;
    engine::Ref<engine::GameObject> character;

    void reflect(engine::Reflector& r) override;
    void start() override;
};

}  // namespace game
