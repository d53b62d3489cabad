#pragma once
// A falling body for the few objects that hop and land (a button dropped into a basket). This engine has
// no contact solver: a body sleeps until something gives it a velocity, then moves under gravity on game
// time and lands on the top edge of any solid (non-trigger) 2D collider it falls onto, where it sleeps
// again. Tweens and drags move a sleeping body freely.
#include "engine/core/component.h"

namespace engine {

class Collider2D;

class Rigidbody2D : public Component {
public:
    static constexpr float kGravity = 9.81f;  // world units per second squared

    float gravityScale = 1;
    bool startAwake = false;

    Vec2 velocity() const { return velocity_; }
    // Gives the body a velocity and wakes it.
    void set_velocity(Vec2 v);
    bool is_awake() const { return awake_; }
    void sleep();

    void reflect(Reflector& r) override;
    void awake() override;
    void update() override;

private:
    // The top edge of a solid collider crossed while falling from y0 to y1 at x, if any.
    bool landing(float x, float bottom0, float bottom1, float& top) const;
    // How far below the object's position its lowest point lies (its own collider's, else 0).
    float foot() const;

    Vec2 velocity_{};
    bool awake_ = false;
};

}  // namespace engine
