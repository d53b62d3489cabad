/*
 * Tracks which collider pairs overlap from step to step and raises a trigger event when that
 * changes; separately finds the nearest quad under a screen point. step() runs in phases: prune
 * dead contacts, collect colliders, compute their shapes, compare pairs against contacts_, then
 * call handlers. Handlers run last because they may switch off or destroy colliders, which reaches
 * back into contacts_ through forget().
 */
#include "engine/physics/physics.h"

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/hierarchy_walk.h"

namespace engine {

namespace {

enum class Kind { Enter, Exit };

struct Event {
    Kind kind;
    Ref<Collider2D> a, b;
};

// A snapshot, so handlers that add or remove components do not disturb the walk.
void raise(Kind kind, GameObject& on, Collider2D& other) {
    std::vector<Ref<Component>> comps;
    for (auto& c : on.components()) comps.push_back(c->ref());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->destroyed() || !c->awoken()) continue;
        if (kind == Kind::Enter)
            c->on_trigger_enter(other);
        else
            c->on_trigger_exit(other);
    }
}

}  // namespace

// Orders the two addresses so that (a, b) and (b, a) name one map entry.
Physics::Key Physics::key(const Collider2D& a, const Collider2D& b) {
    return &a < &b ? Key{&a, &b} : Key{&b, &a};
}

bool Physics::in_contact(const Collider2D& a, const Collider2D& b) const {
    auto it = contacts_.find(key(a, b));
    // The key is only a pair of addresses; the refs confirm that both colliders still exist.
    return it != contacts_.end() && it->second.a && it->second.b;
}

void Physics::forget(const Collider2D& c) {
    std::erase_if(contacts_, [&](const auto& kv) { return kv.first.first == &c || kv.first.second == &c; });
}

void Physics::step(World& world) {
    // Forget contacts of colliders that are gone or switched off; that raises nothing.
    std::erase_if(contacts_, [](const auto& kv) {
        const Contact& c = kv.second;
        return !c.a || !c.b || !c.a->takes_part() || !c.b->takes_part();
    });

    std::vector<Collider2D*>& colliders = scratch_;
    colliders.clear();
    walk_active_objects(world, [&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* col = collider_types_.cast(c.get()); col && col->takes_part()) colliders.push_back(col);
        return true;
    });

    // Each shape once per step: world transforms walk the parents.
    shapes_.clear();
    // shapes_[i] belongs to colliders[i]; the pair scan relies on the two lists staying parallel.
    for (Collider2D* c : colliders) shapes_.push_back(c->world_shape());

    // Events hold refs, not raw pointers, since an earlier handler may destroy a collider that a
    // later event names.
    std::vector<Event> events;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        Collider2D& a = *colliders[i];
        // Starting at i + 1 visits each pair once: three colliders give (0,1), (0,2), (1,2).
        for (std::size_t j = i + 1; j < colliders.size(); ++j) {
            Collider2D& b = *colliders[j];
            if (&a.object() == &b.object()) continue;
            const bool touching = (a.is_trigger || b.is_trigger) && engine::overlaps(shapes_[i], shapes_[j]);
            const Key k = key(a, b);
            auto it = contacts_.find(k);
            // Only a change raises an event; a pair whose state matches the map is left alone.
            if (touching && it == contacts_.end()) {
                contacts_.emplace(k, Contact{a.ref_as<Collider2D>(), b.ref_as<Collider2D>()});
                events.push_back({Kind::Enter, a.ref_as<Collider2D>(), b.ref_as<Collider2D>()});
            } else if (!touching && it != contacts_.end()) {
                contacts_.erase(it);
                events.push_back({Kind::Exit, a.ref_as<Collider2D>(), b.ref_as<Collider2D>()});
            }
        }
    }

    for (Event& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        // Exits have no entry left in contacts_, so this check is the only one that drops them.
        if (!a || !b || !a->takes_part() || !b->takes_part()) continue;
        // A handler earlier in this step switched one of them off (and maybe on again): that contact is gone.
        if (e.kind == Kind::Enter && !contacts_.contains(key(*a, *b))) continue;
        raise(e.kind, a->object(), *b);
        raise(e.kind, b->object(), *a);
    }
}

std::optional<RaycastHit> Physics::raycast(const Camera& camera, Vec2 screen, int layer_mask) const {
    const Vec3 origin = camera.ray_origin(screen);
    const Vec3 dir = Camera::forward();
    std::optional<RaycastHit> best;
    walk_active_objects(camera.world(), [&](GameObject& o) {
        // Returning true still descends, so a child on a wanted layer is found under a parent on
        // another. Layer 5 tests bit 32.
        if (o.layer() < 0 || o.layer() > 31 || ((1u << o.layer()) & static_cast<unsigned>(layer_mask)) == 0) return true;
        for (auto& c : o.components()) {
            auto* mc = dynamic_cast<MeshCollider*>(c.get());
            if (!mc || !mc->enabled() || mc->destroyed()) continue;
            if (auto hit = mc->raycast(origin, dir); hit && (!best || hit->distance < best->distance)) best = hit;
        }
        return true;
    });
    return best;
}

}  // namespace engine
