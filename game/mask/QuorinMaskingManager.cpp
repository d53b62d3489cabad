/*
 * Publishes the mask chosen in the scene through static references on waking, so that helpers need
 * no reference of their own.
 */
#include "game/mask/QuorinMaskingManager.h"

#include "engine/core/log.h"
#include "game/mask/QuorinMasking.h"

namespace game {

void QuorinMaskingManager::reflect(engine::Reflector& r) { r.field("QuorinMaskingReference", QuorinMaskingReference); }

void QuorinMaskingManager::awake() {
    if (!QuorinMaskingReference)
        engine::Log::missing("QuorinMaskingManager: No QuorinMasking assigned at " + object().name() +
                             "; QuorinMaskingReference is missing");
    instance = ref_as<QuorinMaskingManager>();
    // A null reference is copied as well, after the message.
    quorinMasking = QuorinMaskingReference;
}

}  // namespace game
