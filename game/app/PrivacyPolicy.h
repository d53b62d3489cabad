#pragma once
// The privacy notice: shown on the very first launch only ("StartPolicy" is stored the moment it first
// shows); the first dismissal in a run records the consent.
#include "engine/core/component.h"

namespace game {

class PrivacyPolicy : public engine::Component {
public:
    // True when the run starts; cleared by the run's first dismissal.
    static inline bool isFisrtTime = true;

    void reflect(engine::Reflector& r) override;
    void start() override;

    void OnDisablePolicy();
    void OnEnablePolicy();
};

}  // namespace game
