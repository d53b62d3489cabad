/*
 * Works out what the player could do next by asking the registered sources for their rows and
 * testing those rows against the scene as it stands. next_move() goes through the sources in the
 * order they were added and the rows in the order each source wrote them, and stops at the first
 * row whose objects pass the live checks. progress() and teaches() walk the same sources for a sum
 * of counts and for a flag. next_move() and progress() let each source write into one shared
 * scratch list, cleared before each source, so a source must not call either of them itself.
 */
#include "game/levels/steps.h"

#include <functional>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/shapes.h"
#include "engine/render/camera.h"
#include "game/levels/TapTrigger.h"
#include "game/mask/QuorinMasking.h"
#include "game/tools/DragTool.h"

namespace game::level {

namespace {

// Testing only active_self() is enough because the walk starts at the roots and goes below an
// object only when that object is active. A parent is handed on before its children, which gives
// the scene order.
void walk_active(engine::GameObject& o, const std::function<void(engine::GameObject&)>& f) {
    if (o.destroyed() || !o.active_self()) return;
    f(o);
    for (std::size_t i = 0; i < o.child_count(); ++i) walk_active(*o.child(i), f);
}

bool collider_on(const engine::GameObject& o) {
    const auto* c = o.get_component<engine::Collider2D>();
    return c && c->takes_part();
}

}  // namespace

// Rows are added whatever state the targets are in; next_move() tests activity, collider and
// screen when it reads them.
void StepList::taps_below(const engine::GameObject* root) {
    if (!root) return;
    for (TapTrigger* t : root->get_components_in_children<TapTrigger>(true)) tap(&t->object());
}

// A collider may sit away from its object's origin, so its centre is preferred. A shape that is
// neither a box nor a circle falls back to the position.
engine::Vec2 point_of(const engine::GameObject& o) {
    if (const auto* c = o.get_component<engine::Collider2D>()) {
        const engine::Shape2D shape = c->world_shape();
        if (const auto* b = std::get_if<engine::OrientedBox>(&shape)) return b->center;
        if (const auto* ci = std::get_if<engine::Circle>(&shape)) return ci->center;
    }
    return o.position().xy();
}

// The collider centre is flat, so the depth comes from the object. The far edges are outside: on a
// screen 800 wide, x = 799.5 is on it and x = 800 is not.
bool on_screen(const engine::GameObject& o) {
    const engine::Vec2 at = point_of(o);
    const engine::Vec3 p{at.x, at.y, o.position().z};
    engine::World& world = o.world();
    engine::Camera* cam = engine::Camera::main(world);
    const engine::Vec2 s = cam ? cam->world_to_screen(p) : engine::Vec2{p.x, p.y};
    const engine::Screen& sc = world.screen();
    return s.x >= 0 && s.y >= 0 && s.x < static_cast<float>(sc.width) && s.y < static_cast<float>(sc.height);
}

bool pickable(const engine::GameObject& part) {
    const auto* d = part.get_component<DragTool>();
    return d && d->active_and_enabled() && !d->settled && !d->isColide && collider_on(part) && on_screen(part);
}

bool takes_drop(const engine::GameObject& target) {
    return target.active_in_hierarchy() && collider_on(target) && on_screen(target);
}

// Asks for the mesh collider, not the 2D one, because painting needs a raycast that returns a
// texture coordinate.
bool rubbable(const engine::GameObject& mask) {
    const auto* m = mask.get_component<QuorinMasking>();
    const auto* mc = mask.get_component<engine::MeshCollider>();
    return m && m->active_and_enabled() && !m->completed && mc && mc->active_and_enabled() && on_screen(mask);
}

// The key only blocks while its owner lives: a second copy of a controller is turned away, but
// after a reload the new copy takes the place of the dead entry.
void Steps::add(const engine::Component& owner, std::string key, Source source, bool at_once) {
    for (const Entry& e : sources_)
        if (e.key == key && e.owner) return;
    // Entries of dead owners stay until this point; live() passes over them meanwhile.
    std::erase_if(sources_, [](const Entry& e) { return !e.owner; });
    sources_.push_back({owner.ref(), std::move(key), std::move(source), at_once});
}

bool Steps::live(const Entry& e) const {
    // A level that is not being played has its parts and targets off: its rows are passed over.
    const engine::Component* owner = e.owner.get();
    // An owner that is itself a scene root has no level, so its own activity decides below.
    if (!owner) return false;
    const engine::GameObject* level = level_of(owner->object());
    return level ? level->active_in_hierarchy() : owner->object().active_in_hierarchy();
}

std::optional<NextMove> Steps::next_move() const {
    // Every active object once, in scene order: the rows that name parts and targets by tag pick the
    // first of them that can be played.
    std::vector<engine::GameObject*> active;
    // The scene is walked at most once per call, and only when a row that names something by tag
    // is reached; later rows and sources reuse the list.
    bool any = false;
    for (const Entry& e : sources_) {
        if (!live(e)) continue;
        const engine::Component* owner = e.owner.get();
        scratch_.clear();
        e.source(scratch_);
        for (const StepRow& r : scratch_.rows()) {
            if (!r.counts.holds(r.count)) continue;
            NextMove m{r.kind, {}, {}, e.at_once};
            if (r.kind == MoveKind::Tap) {
                if (!r.from->active_in_hierarchy() || !collider_on(*r.from) || !on_screen(*r.from)) continue;
                m.from = r.from->ref();
                return m;
            }
            if (r.kind == MoveKind::Rub) {
                if (!r.from->active_in_hierarchy() || !rubbable(*r.from)) continue;
                m.from = r.from->ref();
                return m;
            }
            if (!any && (!r.from || !r.to)) {
                any = true;
                for (engine::GameObject* root : owner->world().roots())
                    walk_active(*root, [&](engine::GameObject& o) { active.push_back(&o); });
            }
            engine::GameObject* part = nullptr;
            if (r.from) {
                if (r.from->active_in_hierarchy() && pickable(*r.from) && (!r.fits || r.fits(*r.from))) part = r.from;
            } else {
                for (engine::GameObject* o : active)
                    if (o->compare_tag(r.tool) && pickable(*o) && (!r.fits || r.fits(*o))) {
                        part = o;
                        break;
                    }
            }
            // The part is settled before a target is sought. If nothing takes it, the row is
            // passed over and no second part is tried.
            if (!part) continue;
            engine::GameObject* target = nullptr;
            if (r.to) {
                if (takes_drop(*r.to) && (!r.lands || r.lands(*part, *r.to))) target = r.to;
            } else {
                // Excluding the part itself matters when the tool and target tags are the same.
                for (engine::GameObject* o : active)
                    if (o != part && o->compare_tag(r.target) && (!r.owns || r.owns(*o)) && takes_drop(*o) &&
                        (!r.lands || r.lands(*part, *o))) {
                        target = o;
                        break;
                    }
            }
            if (!target) continue;
            m.from = part->ref();
            m.to = target->ref();
            return m;
        }
    }
    return std::nullopt;
}

// Only a change in the sum means something. Three rows reading a count of 2 give 6, and 9 once it
// is 3; the sum also moves when a level is switched on or off.
long Steps::progress() const {
    long sum = 0;
    for (const Entry& e : sources_) {
        if (!live(e)) continue;
        scratch_.clear();
        e.source(scratch_);
        for (const StepRow& r : scratch_.rows()) sum += r.count;
    }
    return sum;
}

// Climbs until the parent is a root: from "Levels/Oven/Door/Knob" it goes to Door, then stops at
// Oven. A root itself gives null.
const engine::GameObject* level_of(const engine::GameObject& o) {
    const engine::GameObject* at = &o;
    while (at->parent() && at->parent()->parent()) at = at->parent();
    return at->parent() ? at : nullptr;
}

bool Steps::teaches() const {
    for (const Entry& e : sources_)
        if (e.at_once && live(e)) return true;
    return false;
}

Steps& steps(engine::World& world) {
    if (auto* s = world.find_component<Steps>(true)) return *s;
    return world.create_object("Level steps").add_component<Steps>();
}

}  // namespace game::level
