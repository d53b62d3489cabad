/*
 * Exposes the effect list by name and publishes the registry.
 */
#include "game/flow/particles.h"

namespace game {

void particles::reflect(engine::Reflector& r) { r.field("actvivity", actvivity); }

void particles::start() { instance = ref_as<particles>(); }

}  // namespace game
