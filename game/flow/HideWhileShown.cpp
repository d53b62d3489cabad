#include "game/flow/HideWhileShown.h"

namespace game {

void HideWhileShown::reflect(engine::Reflector& r) { r.field("target", target); }

void HideWhileShown::on_enable() {
    if (auto* o = target.get()) o->set_active(false);
}

void HideWhileShown::on_disable() {
    if (auto* o = target.get()) o->set_active(true);
}

}  // namespace game
