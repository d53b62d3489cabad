#pragma once
// What the levels of the gameplay scene share: the camera a level's steps zoom. Step counts, gates and
// stage panels are each level's own (LevelState on the level's root).
#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace game {

class counter : public engine::Component {
public:
    // The live registry; set on its first frame, never cleared.
    static inline engine::Ref<counter> instance;

    engine::Ref<engine::Camera> cameraToZoom;

    void reflect(engine::Reflector& r) override;
    void start() override;
};

}  // namespace game
