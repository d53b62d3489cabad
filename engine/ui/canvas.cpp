/*
 * Gives the UI its root layout by converting the screen size to canvas units.
 */
#include "engine/ui/canvas.h"

#include "engine/core/world.h"
#include "engine/ui/canvas_scaler.h"

namespace engine {

float Canvas::scale_factor(const Screen& screen) const {
    const auto* scaler = object().get_component<CanvasScaler>();
    const float s = scaler && scaler->enabled() ? scaler->scale_factor_for(screen) : 1.0f;
    // Zero, negative and NaN factors become 1, which keeps the divisions in layout() valid.
    return s > 0 ? s : 1.0f;
}

float Canvas::scale_factor() const { return scale_factor(world().screen()); }

UiNode Canvas::layout(const Screen& screen) const {
    const float s = scale_factor(screen);
    // At factor 2, a 1920x1080 screen gives a 960x540 rect, scaled back up by 2.
    return {Affine2::scaling({s, s}), Rect{0, 0, screen.width / s, screen.height / s}};
}

void Canvas::reflect(Reflector& r) {
    r.field("sortingOrder", sorting_order_, kSortingOrders);
    r.field("overrideSorting", override_sorting_);
}

}  // namespace engine
