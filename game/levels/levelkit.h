#pragma once
// What every level script does over and over: consume a dropped tool, switch hints, play effects and
// sounds by name and slot, switch box colliders, re-parent. The registries and the sound manager are the
// live singletons; a missing one or an empty slot is a scene fault, logged with the slot and skipped.
#include <string_view>

#include "engine/core/object.h"

namespace game::level {

// The consume contract: only a held tool (its `isColide` set) is taken; taking it clears `isColide` and
// switches its collider off, and the level owns its position from then on. False when it was not held.
bool consume(engine::GameObject& tool);

// Hint slot of `indications`.
engine::GameObject* hint_object(int slot);
void hint(int slot, bool on);
// Starts effect slot of `particles`.
void effect(int slot);
// Plays a sound of the sound table by name.
void sound(std::string_view name);

void set_box_collider(engine::GameObject* o, bool on);
void set_active(engine::GameObject* o, bool on);
void set_sorting_order(engine::GameObject* o, int order);
// Makes `o` a child of `parent`, keeping its world position.
void reparent(engine::GameObject& o, engine::GameObject& parent);

}  // namespace game::level
