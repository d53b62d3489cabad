/*
 * Moves an awake body by its velocity each update and puts it to sleep on the first solid top edge
 * its lowest point crosses. update() measures foot(), asks landing() about the step's old and new
 * bottom heights, then either snaps to the edge or takes the full step. Only downward motion can
 * land.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"

namespace engine {
namespace {

struct Extent {
    float left, right, bottom, top;
};

Extent extent(const Shape2D& s) {
    if (const auto* c = std::get_if<Circle>(&s))
        return {c->center.x - c->radius, c->center.x + c->radius, c->center.y - c->radius, c->center.y + c->radius};
    const auto& b = std::get<OrientedBox>(s);
    // Each half extent adds both axes' shares: a box with halves 0.5 turned 45 degrees reaches
    // about 0.354 + 0.354 = 0.707 from its centre.
    const float hx = std::abs(b.axis_x.x) * b.half.x + std::abs(b.axis_y.x) * b.half.y;
    const float hy = std::abs(b.axis_x.y) * b.half.x + std::abs(b.axis_y.y) * b.half.y;
    return {b.center.x - hx, b.center.x + hx, b.center.y - hy, b.center.y + hy};
}

bool within(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

}  // namespace

void Rigidbody2D::reflect(Reflector& r) {
    r.field("gravityScale", gravityScale);
    r.field("startAwake", startAwake);
}

void Rigidbody2D::awake() { awake_ = startAwake; }

void Rigidbody2D::set_velocity(Vec2 v) {
    velocity_ = v;
    awake_ = true;
}

void Rigidbody2D::sleep() {
    velocity_ = {};
    awake_ = false;
}

float Rigidbody2D::foot() const {
    float lowest = std::numeric_limits<float>::max();
    for (auto* c : object().get_components<Collider2D>())
        if (c->takes_part()) lowest = std::min(lowest, extent(c->world_shape()).bottom);
    // With no collider taking part, the position itself counts as the foot. Position y 3 with a
    // lowest point at 2.5 gives 0.5.
    return lowest == std::numeric_limits<float>::max() ? 0.0f : object().position().y - lowest;
}

bool Rigidbody2D::landing(float x, float bottom0, float bottom1, float& top) const {
    bool found = false;
    for (auto* c : world().find_components<Collider2D>()) {
        // Colliders on the body or its descendants are skipped, or it could land on itself.
        if (c->is_trigger || !c->takes_part() || within(c->object(), object())) continue;
        const Extent e = extent(c->world_shape());
        if (x < e.left || x > e.right) continue;
        // The first edge met on the way down is the highest one that was crossed.
        if (bottom0 >= e.top && bottom1 <= e.top && (!found || e.top > top)) {
            // With edges at 1 and 1.5, a fall from 2 to 0.8 crosses both and keeps 1.5.
            top = e.top;
            found = true;
        }
    }
    return found;
}

void Rigidbody2D::update() {
    if (!awake_) return;
    const float dt = world().clock().delta_time();
    if (dt <= 0) return;
    // Gravity is applied first, so this step already moves at the new speed.
    velocity_.y -= kGravity * gravityScale * dt;
    Vec3 p = object().position();
    const Vec3 next{p.x + velocity_.x * dt, p.y + velocity_.y * dt, p.z};
    float top = 0;
    const float foot_height = foot();
    if (velocity_.y < 0 && landing(next.x, p.y - foot_height, next.y - foot_height, top)) {
        object().set_position({next.x, top + foot_height, p.z});
        sleep();
        return;
    }
    object().set_position(next);
}

}  // namespace engine
