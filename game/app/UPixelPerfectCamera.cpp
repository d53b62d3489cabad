/*
 * Sets the orthographic size of the camera on the same object once, in awake, from the screen
 * height at that moment.
 */
#include "game/app/UPixelPerfectCamera.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace game {

void UPixelPerfectCamera::reflect(engine::Reflector& r) { r.field("pixelsToUnits", pixelsToUnits); }

void UPixelPerfectCamera::awake() {
    auto* cam = object().get_component<engine::Camera>();
    if (!cam) {
        engine::Log::missing("UPixelPerfectCamera on " + object().path() + ": Camera is missing");
        return;
    }
    // Written as a negated test so that NaN is refused too, not only zero and negatives.
    if (!(pixelsToUnits > 0)) {
        engine::Log::error("UPixelPerfectCamera: pixelsToUnits must be positive on '" + object().path() + "'");
        return;
    }
    // Orthographic size is half the visible height: 1080 pixels at 100 per unit give 5.4.
    cam->set_orthographic_size(static_cast<float>(world().screen().height) / pixelsToUnits * 0.5f);
}

}  // namespace game
