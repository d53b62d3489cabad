#pragma once
// An orthographic camera looking down +z. Its object's position is the centre of the view; the view is
// 2 * orthographic_size units high and as wide as the screen's aspect makes it. Screen points are logical
// pixels with the origin bottom-left and y up (World::screen()).
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct Screen;
class Tween;

class Camera : public Component {
public:
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    float orthographic_size() const { return orthographic_size_; }
    void set_orthographic_size(float s) { orthographic_size_ = s; }
    // Tweens the orthographic size on game time; the tween dies with this camera.
    Tween& tween_size(float to, float duration);
    Color clear_color() const { return clear_color_; }
    void set_clear_color(Color c) { clear_color_ = c; }

    // World units per logical screen pixel.
    float units_per_pixel() const;
    // The world point under a screen point, at world depth z.
    Vec3 screen_to_world(Vec2 screen, float z = 0) const;
    Vec2 world_to_screen(Vec3 world) const;
    // Where a ray through a screen point starts (the camera's depth) and where it goes.
    Vec3 ray_origin(Vec2 screen) const { return screen_to_world(screen, object().position().z); }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    // World rectangle the camera sees (x, y bottom-left).
    Rect view_rect() const;

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled camera;
    // nullptr when there is none.
    static Camera* main(World& world);

    void reflect(Reflector& r) override;

private:
    const Screen& screen() const;

    float orthographic_size_ = 5.4f;
    Color clear_color_{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace engine
