/*
 * Converts between screen pixels and world units and picks the main camera. Both conversions rest
 * on units_per_pixel(): one measures from the screen centre, scales, rotates and adds the
 * position; the other undoes those steps in reverse.
 */
#include "engine/render/camera.h"

#include "engine/core/world.h"
#include "engine/render/hierarchy_walk.h"

namespace engine {

const Screen& Camera::screen() const { return world().screen(); }

Tween& Camera::tween_size(float to, float duration) {
    return world().tweens().to([this] { return orthographic_size_; }, [this](float s) { orthographic_size_ = s; }, to,
                               duration, life());
}

float Camera::units_per_pixel() const {
    const int h = screen().height;
    // At size 5.4 and height 1080 a pixel is 10.8 / 1080 = 0.01 units; a screen without height
    // gives 0.
    return h > 0 ? 2.0f * orthographic_size_ / static_cast<float>(h) : 0.0f;
}

Vec3 Camera::screen_to_world(Vec2 p, float z) const {
    const Screen& s = screen();
    const Vec2 from_centre{p.x - s.width * 0.5f, p.y - s.height * 0.5f};
    const Vec2 w = rotate(from_centre * units_per_pixel(), object().rotation());
    const Vec3 c = object().position();
    return {c.x + w.x, c.y + w.y, z};
}

Vec2 Camera::world_to_screen(Vec3 w) const {
    const Screen& s = screen();
    const float upp = units_per_pixel();
    // A scale of zero cannot be inverted, so every point then maps to the screen centre.
    if (upp <= 0) return {s.width * 0.5f, s.height * 0.5f};
    const Vec3 c = object().position();
    const Vec2 local = rotate(Vec2{w.x - c.x, w.y - c.y}, -object().rotation()) * (1.0f / upp);
    return {local.x + s.width * 0.5f, local.y + s.height * 0.5f};
}

Rect Camera::view_rect() const {
    const Screen& s = screen();
    const float upp = units_per_pixel();
    const float w = s.width * upp, h = s.height * upp;
    const Vec3 c = object().position();
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

Camera* Camera::main(World& world) {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    walk_active_objects(world, [&](GameObject& o) {
        // Returning false only prunes the children; the walk still visits siblings and other
        // roots, so this check turns the remaining visits into no-ops.
        if (tagged) return false;
        for (auto& c : o.components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled() && !cam->destroyed()) {
                // Kept as the fallback while the walk looks on for a tagged camera.
                if (!first) first = cam;
                if (o.compare_tag(kMainCameraTag)) {
                    tagged = cam;
                    break;
                }
            }
        return true;
    });
    return tagged ? tagged : first;
}

void Camera::reflect(Reflector& r) {
    r.field("orthographicSize", orthographic_size_);
    r.field("backgroundColor", clear_color_);
}

}  // namespace engine
