#pragma once
// Scales a canvas with the screen. ScaleWithScreenSize compares the screen with the reference resolution:
// MatchWidthOrHeight blends the width and height ratios geometrically (match 0 = width only, 1 = height
// only), Expand takes the smaller ratio (the whole reference fits), Shrink the larger (it fills the screen).
// ConstantPixelSize uses a fixed factor.
#include "engine/core/component.h"

namespace engine {

struct Screen;

enum class ScaleMode : int { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode : int { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
public:
    ScaleMode scale_mode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screen_match_mode = ScreenMatchMode::MatchWidthOrHeight;
    Vec2 reference_resolution{1920, 1080};
    float match_width_or_height = 0;  // 0..1
    float constant_scale_factor = 1;
    float reference_pixels_per_unit = 100;

    float scale_factor_for(const Screen& screen) const;
    float scale_factor() const;

    void reflect(Reflector& r) override;
};

}  // namespace engine
