/*
 * Exposes the hint list by name and publishes the registry.
 */
#include "game/flow/indications.h"

namespace game {

void indications::reflect(engine::Reflector& r) { r.field("Indications", Indications); }

void indications::start() { instance = ref_as<indications>(); }

}  // namespace game
