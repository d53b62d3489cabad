#pragma once
// World-space 2D shapes and their overlap tests. Plain data so colliders, hit tests and tests share them.
#include <variant>

#include "engine/core/math.h"

namespace engine {

// A rectangle that may be rotated: centre, unit axes and half extents along them.
struct OrientedBox {
    Vec2 center;
    Vec2 axis_x{1, 0};
    Vec2 axis_y{0, 1};
    Vec2 half;
};

struct Circle {
    Vec2 center;
    float radius = 0;
};

using Shape2D = std::variant<OrientedBox, Circle>;

// Touching counts as overlapping, so a point on an edge is inside and shapes that just meet overlap.
bool contains(const OrientedBox& b, Vec2 p);
bool contains(const Circle& c, Vec2 p);
bool contains(const Shape2D& s, Vec2 p);

bool overlaps(const OrientedBox& a, const OrientedBox& b);
bool overlaps(const Circle& a, const Circle& b);
bool overlaps(const OrientedBox& a, const Circle& b);
bool overlaps(const Shape2D& a, const Shape2D& b);

}  // namespace engine
