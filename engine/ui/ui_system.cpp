/*
 * Turns a screen point into the front-most UI object and a press and release into a button click.
 * Canvases are gathered back to front and searched in reverse, and the object hit is resolved to a
 * button on it or above it. A press is held in one of two references, for a usable or a refused
 * button, until release repeats the hit test.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/hierarchy_walk.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_walk.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
bool has_canvas_above(const GameObject& o) {
    // Disabled canvases count too, so a canvas nested under one is not collected unless it
    // overrides sorting.
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p->get_component<Canvas>()) return true;
    return false;
}

bool is_raycast_target(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled() || c->destroyed()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycast_target()) return true;
        if (auto* txt = dynamic_cast<const Text*>(c.get()); txt && txt->raycast_target()) return true;
    }
    return false;
}
}  // namespace

void UiSystem::collect_canvases(std::vector<Canvas*>& out) const {
    out.clear();
    walk_active_objects(world_, [&](GameObject& o) {
        Canvas* c = nullptr;
        for (auto& comp : o.components())
            if (!comp->destroyed() && (c = canvas_types_.cast(comp.get()))) break;
        if (c && c->enabled() && (c->override_sorting() || !has_canvas_above(o))) out.push_back(c);
        return true;
    });
    // Stable insertion sort: a handful of canvases, and std::stable_sort would allocate every frame.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        // The strict comparison keeps equal orders in hierarchy order: 2, 0, 2 becomes 0, 2, 2
        // with the first 2 still ahead of the second.
        for (; j > 0 && out[j - 1]->sorting_order() > c->sorting_order(); --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

GameObject* UiSystem::raycast(Vec2 screen) const {
    collect_canvases(canvases_);
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        Canvas& canvas = **it;
        // Skips to the canvas behind, so this one does not block the pointer.
        if (auto* gr = canvas.object().get_component<GraphicRaycaster>(); gr && !gr->enabled()) continue;
        GameObject* hit = nullptr;
        // Later elements draw on top, so the last one that contains the point wins.
        walk_canvas(canvas, world_.screen(), [&](GameObject& o, const UiNode& node) {
            if (is_raycast_target(o) && node.contains(screen)) hit = &o;
        });
        if (hit) return hit;
    }
    return nullptr;
}

Button* UiSystem::button_for(GameObject* hit) {
    // A disabled button is passed over for an ancestor's, but one that is merely not interactable
    // ends the search, so the press never reaches a button above it.
    for (GameObject* o = hit; o; o = o->parent())
        if (auto* b = o->get_component<Button>(); b && b->active_and_enabled()) return b;
    return nullptr;
}

void UiSystem::pointer_down(GameObject* hit, Vec2) {
    if (Button* old = pressed_.get()) old->set_pressed(false);
    pressed_.reset();
    refused_.reset();
    Button* b = button_for(hit);
    if (b && !b->interactable()) refused_ = b->ref_as<Button>();
    if (b && b->interactable()) {
        pressed_ = b->ref_as<Button>();
        b->set_pressed(true);
        set_selected(&b->object());
    } else {
        set_selected(nullptr);
    }
}

void UiSystem::pointer_up(Vec2 screen) {
    if (Button* r = refused_.get()) {
        refused_.reset();
        // A button that became interactable since the press gets neither a refusal nor a click,
        // because pressed_ was not set for it.
        if (r->active_and_enabled() && !r->interactable() && button_for(raycast(screen)) == r) r->refuse();
    }
    Button* b = pressed_.get();
    // Cleared before click() runs, so click handlers already see no pressed button.
    pressed_.reset();
    if (!b) return;
    b->set_pressed(false);
    if (!b->active_and_enabled() || !b->interactable()) return;
    if (button_for(raycast(screen)) == b) b->click();
}

void UiSystem::update(World&) {
    Button* b = pressed_.get();
    if (!b) return;
    // Dropping the press here means that re-enabling the button before release does not bring the
    // click back.
    if (!b->active_and_enabled() || !b->interactable()) {
        b->set_pressed(false);
        pressed_.reset();
    }
}

GameObject* UiSystem::selected() const {
    auto* es = EventSystem::current(world_);
    return es ? es->selected() : nullptr;
}

void UiSystem::set_selected(GameObject* o) {
    if (auto* es = EventSystem::current(world_)) es->set_selected(o);
}

}  // namespace engine
