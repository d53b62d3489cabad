#pragma once
// Where a UI element sits inside its parent's rectangle. The anchors (0..1 of the parent) give a reference
// rectangle; the element's size is that rectangle's size plus size_delta, and its pivot (0..1 of its own
// rectangle) sits at the anchors' point for the pivot plus the anchored position. The anchored position is
// the object's local position (x, y), so position tweens move UI elements as they move sprites; the object's
// local scale and rotation turn and scale the element about its pivot, children included.
// Units are canvas units (screen pixels divided by the canvas scale factor).
#include <array>

#include "engine/core/component.h"
#include "engine/render/affine2.h"

namespace engine {

struct Screen;

// One element's computed layout: its own rectangle (origin at its pivot) and the map from its own space to
// logical screen pixels (origin bottom-left, y up).
struct UiNode {
    Affine2 to_screen;
    Rect rect;

    // Screen corners: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec2, 4> screen_corners() const;
    // Point of the rect at normalized (s, t), 0..1 across and up.
    Vec2 screen_point(float s, float t) const {
        return to_screen.apply({rect.x + s * rect.w, rect.y + t * rect.h});
    }
    // Whether a screen point falls inside the (possibly rotated) rectangle. False for a collapsed element.
    bool contains(Vec2 screen) const;
};

class RectTransform : public Component {
public:
    Vec2 anchor_min() const { return anchor_min_; }
    void set_anchor_min(Vec2 v) { anchor_min_ = v; }
    Vec2 anchor_max() const { return anchor_max_; }
    void set_anchor_max(Vec2 v) { anchor_max_ = v; }
    void set_anchors(Vec2 min, Vec2 max) { anchor_min_ = min; anchor_max_ = max; }
    Vec2 pivot() const { return pivot_; }
    void set_pivot(Vec2 v) { pivot_ = v; }
    Vec2 size_delta() const { return size_delta_; }
    void set_size_delta(Vec2 v) { size_delta_ = v; }
    Vec2 anchored_position() const { return object().local_position().xy(); }
    void set_anchored_position(Vec2 p);
    // Anchors 0..1 with no offsets: the element covers its parent.
    void stretch_to_parent();

    // Placement inside a parent rectangle given in the parent's own space: the pivot's position there and
    // the element's own rectangle (origin at the pivot).
    void place(const Rect& parent_rect, Vec2& pivot_position, Rect& own_rect) const;

    // Layout for a screen size (default: the world's screen).
    UiNode layout(const Screen& screen) const;
    UiNode layout() const;
    // Size of the element's rectangle in canvas units.
    Vec2 rect_size() const { return {layout().rect.w, layout().rect.h}; }
    std::array<Vec2, 4> screen_corners() const { return layout().screen_corners(); }
    // Axis-aligned bounds of the corners, logical pixels, bottom-left origin.
    Rect screen_rect(const Screen& screen) const;
    Rect screen_rect() const;

    void reflect(Reflector& r) override;

private:
    Vec2 anchor_min_{0.5f, 0.5f};
    Vec2 anchor_max_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 size_delta_{100, 100};
};

// The layout step shared by the draw walk and the queries: the node of `o` below its parent's node.
// An object without a RectTransform covers its parent's rectangle, moved by its local position.
UiNode ui_child_layout(const UiNode& parent, const GameObject& o);
// The layout of any object: the top-most Canvas above it (or on it) lays it out over the screen; objects
// outside every canvas are laid out against the screen in pixels.
UiNode ui_layout_of(const GameObject& o, const Screen& screen);

}  // namespace engine
