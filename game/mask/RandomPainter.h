#pragma once
// Scribbles on the manager's mask every frame: a random colour, a random disc and a thin random line.
#include "engine/core/component.h"

namespace game {

class QuorinMasking;

class RandomPainter : public engine::Component {
public:
    engine::Ref<QuorinMasking> mobilePaint;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;
};

}  // namespace game
