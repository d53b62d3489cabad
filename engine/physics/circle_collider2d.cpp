/*
 * Builds the world disc from the object's current transform; absolute scales keep a mirrored
 * object from flipping the radius's sign.
 */
#include "engine/physics/circle_collider2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

Shape2D CircleCollider2D::world_shape() const {
    const Vec3 s = object().lossy_scale();
    return Circle{world_center(), radius * std::max(std::fabs(s.x), std::fabs(s.y))};
}

void CircleCollider2D::reflect(Reflector& r) {
    Collider2D::reflect(r);
    r.field("radius", radius);
}

}  // namespace engine
