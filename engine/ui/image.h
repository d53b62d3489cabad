#pragma once
// A UI picture: a sprite (or a plain colour without one) filling its RectTransform. A Filled image shows
// only fill_amount of itself: Horizontal crops from the left (origin 0) or the right (1), Vertical from the
// bottom (0) or the top (1), Radial360 sweeps around the centre from the bottom (origin 0), right (1),
// top (2) or left (3), clockwise unless fill_clockwise is off. Hit tests use the whole rectangle.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

namespace engine {

class Tween;

enum class ImageType : int { Simple, Filled };
enum class FillMethod : int { Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void set_sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    bool raycast_target() const { return raycast_target_; }
    void set_raycast_target(bool r) { raycast_target_ = r; }

    ImageType type() const { return type_; }
    void set_type(ImageType t) { type_ = t; }
    FillMethod fill_method() const { return fill_method_; }
    void set_fill_method(FillMethod m) { fill_method_ = m; }
    int fill_origin() const { return fill_origin_; }
    void set_fill_origin(int o) { fill_origin_ = o; }
    bool fill_clockwise() const { return fill_clockwise_; }
    void set_fill_clockwise(bool c) { fill_clockwise_ = c; }
    // 0..1 (clamped).
    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float f);
    // Tweens fill_amount on game time; the tween dies with this image.
    Tween& tween_fill(float to, float duration);

    // A button's colour tint on top of color() (white when no button drives this image).
    Color tint() const { return tint_; }
    void set_tint(Color c) { tint_ = c; }
    Color draw_color() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }

    void reflect(Reflector& r) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_{};
    Color tint_{};
    bool raycast_target_ = true;
    ImageType type_ = ImageType::Simple;
    FillMethod fill_method_ = FillMethod::Radial360;
    int fill_origin_ = 0;
    bool fill_clockwise_ = true;
    float fill_amount_ = 1;
};

}  // namespace engine
