/*
 * Computes where UI elements land on screen. A layout query climbs to the root of the hierarchy,
 * then works back down, combining each object's anchors, position, rotation and scale with its
 * parent's node. The first canvas met on the way down replaces what was computed above it with its
 * own screen layout. Nothing is cached, so each query repeats the climb and reflects the current
 * state.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {

std::array<Vec2, 4> UiNode::screen_corners() const {
    return {screen_point(0, 0), screen_point(1, 0), screen_point(1, 1), screen_point(0, 1)};
}

bool UiNode::contains(Vec2 p) const {
    const Affine2& m = to_screen;
    const float det = m.a * m.d - m.b * m.c;
    // A near-zero determinant means the element is scaled flat and the map has no inverse to
    // divide by.
    if (std::fabs(det) < 1e-12f || rect.w <= 0 || rect.h <= 0) return false;
    // Back into the element's own space.
    const float x = p.x - m.tx, y = p.y - m.ty;
    // Inverse of the 2x2 part, applied after the translation was taken off; testing in local space
    // is what makes rotated elements work.
    const float lx = (m.d * x - m.c * y) / det, ly = (-m.b * x + m.a * y) / det;
    return lx >= rect.x && lx <= rect.x + rect.w && ly >= rect.y && ly <= rect.y + rect.h;
}

void RectTransform::set_anchored_position(Vec2 p) {
    const Vec3 lp = object().local_position();
    // The anchored position covers x and y alone, so z is carried over.
    object().set_local_position({p.x, p.y, lp.z});
}

void RectTransform::stretch_to_parent() {
    anchor_min_ = {0, 0};
    anchor_max_ = {1, 1};
    size_delta_ = {0, 0};
    // With zero offset the pivot lands on the matching point of the parent, so the parent is
    // covered whatever the pivot is.
    set_anchored_position({0, 0});
}

// Example: parent 1920x1080 at the origin, anchors (0,0) to (1,1), size delta (-20,-20), centred
// pivot and no offset give size 1900x1060, pivot position (960,540) and own rectangle
// (-950,-530,1900,1060).
void RectTransform::place(const Rect& parent, Vec2& pivot_position, Rect& own) const {
    const Vec2 amin{parent.x + anchor_min_.x * parent.w, parent.y + anchor_min_.y * parent.h};
    const Vec2 amax{parent.x + anchor_max_.x * parent.w, parent.y + anchor_max_.y * parent.h};
    const Vec2 size{amax.x - amin.x + size_delta_.x, amax.y - amin.y + size_delta_.y};
    const Vec2 ref{amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
    pivot_position = ref + anchored_position();
    own = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

UiNode ui_child_layout(const UiNode& parent, const GameObject& o) {
    Vec2 pivot_position;
    Rect own;
    if (const auto* rt = o.get_component<RectTransform>()) {
        rt->place(parent.rect, pivot_position, own);
    } else {
        const Rect& p = parent.rect;
        pivot_position = Vec2{p.x + p.w * 0.5f, p.y + p.h * 0.5f} + o.local_position().xy();
        own = {-p.w * 0.5f, -p.h * 0.5f, p.w, p.h};
    }
    const Vec3 s = o.local_scale();
    return {parent.to_screen * Affine2::trs(pivot_position, o.local_rotation(), {s.x, s.y}), own};
}

namespace {
// Recurses to the root before doing any work; in_canvas then travels back down and tells each
// level whether a canvas has already taken over the layout.
UiNode layout_from_top(const GameObject& o, const Screen& screen, bool& in_canvas) {
    UiNode parent;
    if (o.parent()) {
        parent = layout_from_top(*o.parent(), screen, in_canvas);
    } else {
        in_canvas = false;
        parent = {Affine2{}, Rect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)}};
    }
    // Only the top-most canvas restarts the layout; a nested one is placed like any other child.
    if (!in_canvas)
        if (const auto* c = o.get_component<Canvas>()) {
            in_canvas = true;
            return c->layout(screen);
        }
    return ui_child_layout(parent, o);
}
}  // namespace

UiNode ui_layout_of(const GameObject& o, const Screen& screen) {
    bool in_canvas = false;
    return layout_from_top(o, screen, in_canvas);
}

UiNode RectTransform::layout(const Screen& screen) const { return ui_layout_of(object(), screen); }
UiNode RectTransform::layout() const { return layout(world().screen()); }

Rect RectTransform::screen_rect(const Screen& screen) const {
    // Rotation can put any corner at an extreme, so all four are compared.
    const auto c = layout(screen).screen_corners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::screen_rect() const { return screen_rect(world().screen()); }

void RectTransform::reflect(Reflector& r) {
    r.field("anchorMin", anchor_min_);
    r.field("anchorMax", anchor_max_);
    r.field("pivot", pivot_);
    r.field("sizeDelta", size_delta_);
}

}  // namespace engine
