#pragma once
// A 2D affine map (x' = a*x + c*y + tx, y' = b*x + d*y + ty). The draw passes build one per object from its
// parent's while they walk the hierarchy, so a transform costs one sine and cosine per object, not per corner.
#include <cmath>

#include "engine/core/math.h"

namespace engine {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // this after o: (this * o)(p) = this(o(p)).
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    static constexpr Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Translate * rotate (degrees, counter-clockwise) * scale: an object's local transform.
    static Affine2 trs(Vec2 t, float deg, Vec2 s) {
        if (deg == 0) return {s.x, 0, 0, s.y, t.x, t.y};
        const float r = deg * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
};

}  // namespace engine
