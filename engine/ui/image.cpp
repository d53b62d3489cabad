/*
 * Keeps the fill fraction within 0 to 1 on both ways in, the setter and reflection, and animates
 * it through the world's tweens, whose steps go back through the setter.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

void Image::set_fill_amount(float f) { fill_amount_ = std::clamp(f, 0.0f, 1.0f); }

Tween& Image::tween_fill(float to, float duration) {
    return world().tweens().to([this] { return fill_amount_; }, [this](float f) { set_fill_amount(f); }, to, duration,
                               life());
}

void Image::reflect(Reflector& r) {
    static const EnumNames kTypes{{"Simple", "Filled"}};
    static const EnumNames kMethods{{"Horizontal", "Vertical", "Radial360"}};
    r.field("sprite", sprite_);
    r.field("color", color_);
    r.field("raycastTarget", raycast_target_);
    r.field("type", type_, kTypes);
    r.field("fillMethod", fill_method_, kMethods);
    r.field("fillOrigin", fill_origin_, {0, 3});
    r.field("fillClockwise", fill_clockwise_);
    r.field("fillAmount", fill_amount_);
    // The field above binds the member directly and so bypasses set_fill_amount; without this
    // clamp a loaded 1.5 would stay 1.5 instead of becoming 1.
    fill_amount_ = std::clamp(fill_amount_, 0.0f, 1.0f);
}

}  // namespace engine
