/*
 * Derives the world box from the object's transform at call time and caches nothing; size is
 * scaled first, then laid along axes turned by the object's rotation alone.
 */
#include "engine/physics/box_collider2d.h"

#include <cmath>

namespace engine {

Shape2D BoxCollider2D::world_shape() const {
    const Vec3 s = object().lossy_scale();
    const float deg = object().rotation();
    OrientedBox b;
    b.center = world_center();
    b.axis_x = rotate({1, 0}, deg);
    b.axis_y = rotate({0, 1}, deg);
    // A mirrored object covers the same area.
    b.half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f};
    return b;
}

void BoxCollider2D::reflect(Reflector& r) {
    Collider2D::reflect(r);
    r.field("size", size);
}

}  // namespace engine
