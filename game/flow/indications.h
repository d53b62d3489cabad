#pragma once
// The hint objects (arrows, hands, labels, highlights) a level switches on and off by slot number.
#include <vector>

#include "engine/core/component.h"

namespace game {

class indications : public engine::Component {
public:
    // The live registry; set on its first frame, never cleared.
    static inline engine::Ref<indications> instance;

    std::vector<engine::Ref<engine::GameObject>> Indications;

    void reflect(engine::Reflector& r) override;
    void start() override;
};

}  // namespace game
