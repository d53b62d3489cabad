#pragma once
// A screen-space overlay canvas: the UI below it is laid out over the whole screen and drawn over the world.
// Canvases draw in sorting order (ties: hierarchy order). A canvas inside another canvas is part of it,
// unless it overrides the sorting; then it is drawn on its own at its own sorting order (its layout still
// comes from the canvas above).
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct Screen;

class Canvas : public Component {
public:
    int sorting_order() const { return sorting_order_; }
    void set_sorting_order(int o) { sorting_order_ = o; }
    bool override_sorting() const { return override_sorting_; }
    void set_override_sorting(bool o) { override_sorting_ = o; }

    // Canvas units to screen pixels: the CanvasScaler's factor on this object, or 1.
    float scale_factor(const Screen& screen) const;
    float scale_factor() const;
    // The layout of the canvas itself: its own space is canvas units with the origin at the screen's
    // bottom-left corner, covering the whole screen.
    UiNode layout(const Screen& screen) const;

    void reflect(Reflector& r) override;

private:
    int sorting_order_ = 0;
    bool override_sorting_ = false;
};

}  // namespace engine
