/*
 * Polls the watched object and writes to the target only on a change; the first update counts as
 * one, since -1 matches neither state.
 */
#include "game/flow/HideWhileShown.h"

namespace game {

void HideWhileShown::reflect(engine::Reflector& r) {
    r.field("shown", shown);
    r.field("target", target);
}

void HideWhileShown::update() {
    const engine::GameObject* watched = shown.get();
    const int now = watched && watched->active_in_hierarchy() ? 1 : 0;
    if (now == was_shown_) return;
    was_shown_ = now;
    if (auto* o = target.get()) o->set_active(now == 0);
}

}  // namespace game
