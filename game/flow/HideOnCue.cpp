/*
 * Picks the object when Hide runs, not earlier, so target may be set late.
 */
#include "game/flow/HideOnCue.h"

namespace game {

void HideOnCue::reflect(engine::Reflector& r) {
    r.field("target", target);
    r.op("Hide", [this] { Hide(); });
}

void HideOnCue::Hide() {
    engine::GameObject* o = target ? target.get() : &object();
    if (o) o->set_active(false);
}

}  // namespace game
