#pragma once
// A rectangle collider: an oriented box once the object is rotated.
#include "engine/physics/collider2d.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};  // local units, before the object's scale

    Shape2D world_shape() const override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
