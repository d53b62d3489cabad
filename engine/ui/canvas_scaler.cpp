/*
 * Computes how many screen pixels one canvas unit takes, either as a fixed factor or from the
 * ratios of screen to reference size. Unusable settings or sizes fall back to 1, so callers can
 * divide by the result.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

float CanvasScaler::scale_factor_for(const Screen& screen) const {
    if (scale_mode == ScaleMode::ConstantPixelSize) return constant_scale_factor > 0 ? constant_scale_factor : 1.0f;
    // Rules out division by zero and keeps both ratios above zero, which the logarithms below
    // need.
    if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.width <= 0 || screen.height <= 0)
        return 1.0f;
    const float wr = screen.width / reference_resolution.x, hr = screen.height / reference_resolution.y;
    switch (screen_match_mode) {
        case ScreenMatchMode::Expand: return std::min(wr, hr);
        case ScreenMatchMode::Shrink: return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blend in log space so that a screen twice as wide and half as high comes out at 1 with match 0.5.
    const float m = std::clamp(match_width_or_height, 0.0f, 1.0f);
    // A 3840x1080 screen against 1920x1080 has ratios 2 and 1; match 0.5 averages their logs 1 and
    // 0, giving 2^0.5, about 1.41.
    return std::exp2(engine::lerp(std::log2(wr), std::log2(hr), m));
}

float CanvasScaler::scale_factor() const { return scale_factor_for(world().screen()); }

void CanvasScaler::reflect(Reflector& r) {
    static const EnumNames kScaleModes{{"ConstantPixelSize", "ScaleWithScreenSize"}};
    static const EnumNames kMatchModes{{"MatchWidthOrHeight", "Expand", "Shrink"}};
    r.field("uiScaleMode", scale_mode, kScaleModes);
    r.field("screenMatchMode", screen_match_mode, kMatchModes);
    r.field("referenceResolution", reference_resolution);
    r.field("matchWidthOrHeight", match_width_or_height);
    r.field("scaleFactor", constant_scale_factor);
    r.field("referencePixelsPerUnit", reference_pixels_per_unit);
}

}  // namespace engine
