/*
 * Joins a collider's world shape, supplied by the subclass, to the shape tests and to the world's
 * contact list. Both tests rebuild the shapes on each call and do not look at takes_part().
 */
#include "engine/physics/collider2d.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine {

bool Collider2D::takes_part() const { return active_and_enabled() && !destroyed(); }

bool Collider2D::overlaps(const Collider2D& other) const { return engine::overlaps(world_shape(), other.world_shape()); }

bool Collider2D::contains(Vec2 world_point) const { return engine::contains(world_shape(), world_point); }

Vec2 Collider2D::world_center() const { return object().transform_point(Vec3{offset.x, offset.y, 0}).xy(); }

void Collider2D::on_disable() { world().physics().forget(*this); }

void Collider2D::reflect(Reflector& r) {
    r.field("isTrigger", is_trigger);
    r.field("offset", offset);
}

}  // namespace engine
