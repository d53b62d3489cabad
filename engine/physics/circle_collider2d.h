#pragma once
// A disc collider. Under a non-uniform scale it stays a disc, sized by the larger of the two scales.
#include "engine/physics/collider2d.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;  // local units, before the object's scale

    Shape2D world_shape() const override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
