#pragma once
// Walks one canvas's draw group in draw order (parents before children, sibling order), handing each active
// object its computed layout. Nested canvases that override the sorting are groups of their own and are
// skipped here, as are disabled nested canvases (they hide what they hold).
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace detail {
template <class F>
void walk_canvas_child(GameObject& o, const UiNode& parent, F& visit) {
    if (!o.active_self() || o.destroyed()) return;
    if (const auto* c = o.get_component<Canvas>(); c && (c->override_sorting() || !c->enabled())) return;
    const UiNode node = ui_child_layout(parent, o);
    visit(o, node);
    for (std::size_t i = 0; i < o.child_count(); ++i) walk_canvas_child(*o.child(i), node, visit);
}
}  // namespace detail

// visit(GameObject&, const UiNode&).
template <class F>
void walk_canvas(Canvas& canvas, const Screen& screen, F&& visit) {
    GameObject& root = canvas.object();
    const UiNode node = ui_layout_of(root, screen);
    visit(root, node);
    for (std::size_t i = 0; i < root.child_count(); ++i) detail::walk_canvas_child(*root.child(i), node, visit);
}

}  // namespace engine
