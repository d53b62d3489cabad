#pragma once
// The intro story's loading panel in the gameplay scene: the same six-second bar as the loading scene,
// then it switches the story on and hides itself.
#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace game {

class loading1 : public engine::Component {
public:
    static inline engine::Ref<loading1> instance;

    engine::Ref<engine::Image> fillBar;
    engine::Ref<engine::GameObject> image1;  // shown while the network is unreachable
    engine::Ref<engine::GameObject> image2;  // shown while it is reachable
    engine::Ref<engine::GameObject> panel;   // this loading panel's root
    engine::Ref<engine::GameObject> panel2;  // carries the story's cutscene component

    void reflect(engine::Reflector& r) override;
    void start() override;

    void nextscene();
};

}  // namespace game
