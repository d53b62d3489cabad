/*
 * Publishes this component as the shared registry when it starts.
 */
#include "game/flow/counter.h"

namespace game {

void counter::reflect(engine::Reflector& r) { r.field("cameraToZoom", cameraToZoom); }

void counter::start() { instance = ref_as<counter>(); }

}  // namespace game
