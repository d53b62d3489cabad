#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Slack for the rounding of rotated corners, so boxes that meet edge to edge still count as touching.
constexpr float kEpsilon = 1e-5f;

// Half the width of the box's shadow on a unit axis.
float projected_radius(const OrientedBox& b, Vec2 axis) {
    return b.half.x * std::fabs(dot(b.axis_x, axis)) + b.half.y * std::fabs(dot(b.axis_y, axis));
}

// The point of the box nearest to p.
Vec2 closest_point(const OrientedBox& b, Vec2 p) {
    const Vec2 d = p - b.center;
    const float lx = std::clamp(dot(d, b.axis_x), -b.half.x, b.half.x);
    const float ly = std::clamp(dot(d, b.axis_y), -b.half.y, b.half.y);
    return b.center + b.axis_x * lx + b.axis_y * ly;
}

}  // namespace

bool contains(const OrientedBox& b, Vec2 p) {
    const Vec2 d = p - b.center;
    return std::fabs(dot(d, b.axis_x)) <= b.half.x + kEpsilon && std::fabs(dot(d, b.axis_y)) <= b.half.y + kEpsilon;
}

bool contains(const Circle& c, Vec2 p) { return (p - c.center).sqr_length() <= c.radius * c.radius + kEpsilon; }

bool contains(const Shape2D& s, Vec2 p) {
    return std::visit([p](const auto& shape) { return contains(shape, p); }, s);
}

// Separating axes: for two rectangles the four edge normals are enough.
bool overlaps(const OrientedBox& a, const OrientedBox& b) {
    const Vec2 d = b.center - a.center;
    for (Vec2 axis : {a.axis_x, a.axis_y, b.axis_x, b.axis_y})
        if (std::fabs(dot(d, axis)) > projected_radius(a, axis) + projected_radius(b, axis) + kEpsilon) return false;
    return true;
}

bool overlaps(const Circle& a, const Circle& b) {
    const float r = a.radius + b.radius;
    return (b.center - a.center).sqr_length() <= r * r + kEpsilon;
}

bool overlaps(const OrientedBox& a, const Circle& b) {
    return (closest_point(a, b.center) - b.center).sqr_length() <= b.radius * b.radius + kEpsilon;
}

bool overlaps(const Shape2D& a, const Shape2D& b) {
    return std::visit(
        [](const auto& x, const auto& y) {
            using X = std::decay_t<decltype(x)>;
            using Y = std::decay_t<decltype(y)>;
            if constexpr (std::is_same_v<X, Circle> && std::is_same_v<Y, OrientedBox>)
                return overlaps(y, x);
            else
                return overlaps(x, y);
        },
        a, b);
}

}  // namespace engine
