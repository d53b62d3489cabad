#pragma once
// Base of the 2D colliders. They answer pointer hit tests and take part in trigger contacts while they are
// enabled and their object is active in the hierarchy. The shape follows the object's world position,
// rotation and lossy scale every time it is asked for, so moving an object needs no extra call.
#include "engine/core/component.h"
#include "engine/physics/shapes.h"

namespace engine {

class Collider2D : public Component {
public:
    // Contacts between two non-trigger colliders raise nothing: this engine only reports triggers.
    // Colliders are triggers unless a scene says otherwise.
    bool is_trigger = true;
    Vec2 offset{};  // centre in the object's local space (scaled and rotated with it)

    // Enabled, on a live object that is active in the hierarchy.
    bool takes_part() const;

    virtual Shape2D world_shape() const = 0;
    bool overlaps(const Collider2D& other) const;
    bool contains(Vec2 world_point) const;

    void reflect(Reflector& r) override;
    // Forgets its contacts at once, so switching it off and on again in one frame still enters anew.
    void on_disable() override;

protected:
    Vec2 world_center() const;
};

}  // namespace engine
