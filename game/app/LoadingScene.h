#pragma once
// The loading scene between the menu and the gameplay scene: a bar that fills for six seconds, then the
// scene whose build index `sceneInd` holds. Whoever loads the loading scene sets `sceneInd` first.
#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace game {

class LoadingScene : public engine::Component {
public:
    // Build index loaded once the bar is full; lives for the run (0 loads the splash screen again).
    static inline int sceneInd = 0;
    // The current loading scene's component, set on its first frame.
    static inline engine::Ref<LoadingScene> instance;

    engine::Ref<engine::Image> fillBar;
    engine::Ref<engine::GameObject> image1;  // shown while the network is unreachable
    engine::Ref<engine::GameObject> image2;  // shown while it is reachable

    void reflect(engine::Reflector& r) override;
    void start() override;

    // First half of the bar, then ComplateLoading for the second.
    void FillBarFilling();
    void ComplateLoading();
    void nextscene();
};

}  // namespace game
