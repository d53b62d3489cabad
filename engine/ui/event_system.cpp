/*
 * Finds the event system by object name on each call; a disabled component counts as none.
 */
#include "engine/ui/event_system.h"

#include "engine/core/world.h"

namespace engine {

EventSystem* EventSystem::current(World& world) {
    GameObject* o = world.find(kObjectName);
    if (!o) return nullptr;
    auto* es = o->get_component<EventSystem>();
    return es && es->enabled() ? es : nullptr;
}

}  // namespace engine
