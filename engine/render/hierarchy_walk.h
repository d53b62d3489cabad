#pragma once
// Depth-first walk over the active objects of every loaded scene (active scene first, then the kept one),
// parents before children, in sibling order. This is the engine's "hierarchy order" for drawing and hit
// tests. It allocates nothing, so the per-frame passes can use it freely.
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
template <class F>
void walk_active(GameObject& o, F& visit) {
    if (!o.active_self() || o.destroyed()) return;
    if (!visit(o)) return;
    for (std::size_t i = 0; i < o.child_count(); ++i) walk_active(*o.child(i), visit);
}
}  // namespace detail

// visit(GameObject&) returns whether to descend into the object's children.
template <class F>
void walk_active_objects(World& world, F&& visit) {
    for (Scene* s : {&world.active_scene(), &world.kept_scene()})
        for (std::size_t i = 0; i < s->root_count(); ++i) detail::walk_active(*s->root(i), visit);
}

// The same walk below one object (the object itself included, if it is active in the hierarchy).
template <class F>
void walk_active_below(GameObject& root, F&& visit) {
    if (root.active_in_hierarchy()) detail::walk_active(root, visit);
}

}  // namespace engine
