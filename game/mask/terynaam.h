#pragma once
// Keeps a coverage handler subscribed to the QuorinMasking on its object while it is enabled. A mask
// completes only while some handler listens, so a level that is done with a mask disables this too.
#include "engine/core/component.h"

namespace engine {
class AudioSource;
}

namespace game {

class terynaam : public engine::Component {
public:
    engine::Ref<engine::AudioSource> spray;  // not used by any operation
    bool isplaced = false;                   // not used

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;

    // The coverage handler; listening is all it is for.
    void koibnaam(float per);

    bool chek() const { return chek_; }

private:
    bool chek_ = false;
    bool chek1_ = false;
};

}  // namespace game
