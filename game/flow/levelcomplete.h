#pragma once
// The level-complete panel: on its first frame it runs the completion bookkeeping and reveals the title, the
// three stars and the buttons one after another.
#include "engine/core/component.h"

namespace game {

class levelcomplete : public engine::Component {
public:
    engine::Ref<engine::GameObject> completetext;
    engine::Ref<engine::GameObject> star1, star2, star3;
    engine::Ref<engine::GameObject> next;
    engine::Ref<engine::GameObject> home;

    void reflect(engine::Reflector& r) override;
    void start() override;

private:
    // Runs reveal step `step` (0-6); each step starts the next when its tween completes.
    void reveal(int step);
};

}  // namespace game
