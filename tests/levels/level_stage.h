#pragma once
// What the level stage fixtures read back from a level: its hints and its targets' box colliders.
#include <cstddef>

#include "engine/core/object.h"
#include "engine/physics/box_collider2d.h"
#include "game/flow/indications.h"

namespace level_test {

// Hint `slot` of the live registry is switched on (the view it lies in may still be hidden).
inline bool hint_on(int slot) {
    engine::GameObject* h = game::indications::instance->Indications.at(static_cast<std::size_t>(slot)).get();
    return h && h->active_self();
}

// The object's box collider takes part in contacts and presses.
inline bool box_on(const engine::GameObject& o) {
    auto* c = o.get_component<engine::BoxCollider2D>();
    return c && c->takes_part();
}

}  // namespace level_test
