#pragma once
// The particle effects a level starts by slot number. They are only ever started.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/particle_system.h"

namespace game {

class particles : public engine::Component {
public:
    // The live registry; set on its first frame, never cleared.
    static inline engine::Ref<particles> instance;

    std::vector<engine::Ref<engine::ParticleSystem>> actvivity;

    void reflect(engine::Reflector& r) override;
    void start() override;
};

}  // namespace game
