#pragma once
// The first scene: hides the banners, asks for the app-open ad after five seconds, and opens the main
// menu one second later whether or not an ad was shown.
#include "engine/core/component.h"
#include "engine/time/routine.h"

namespace game {

class SplashScreen : public engine::Component {
public:
    static constexpr float kAdDelay = 5.0f;
    static constexpr float kMenuDelay = 1.0f;

    void reflect(engine::Reflector& r) override;
    void start() override;

    engine::Routine ShowAd();
};

}  // namespace game
