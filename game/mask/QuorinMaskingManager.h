#pragma once
// Names one mask for the helper components (LoadImageFromDisk, RandomPainter) that drive a mask from outside.
#include "engine/core/component.h"

namespace game {

class QuorinMasking;

class QuorinMaskingManager : public engine::Component {
public:
    static inline engine::Ref<QuorinMaskingManager> instance;
    // The mask the helpers work on.
    static inline engine::Ref<QuorinMasking> quorinMasking;

    engine::Ref<QuorinMasking> QuorinMaskingReference;

    static void SetQuorinMaskingLayer(engine::Ref<QuorinMasking> x) { quorinMasking = std::move(x); }

    void reflect(engine::Reflector& r) override;
    void awake() override;
};

}  // namespace game
