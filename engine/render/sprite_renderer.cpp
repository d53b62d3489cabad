/*
 * Places a sprite's rectangle in the world through its object's transform and lists the renderer's
 * fields under the names that scene data uses.
 */
#include "engine/render/sprite_renderer.h"

namespace engine {

bool SpriteRenderer::world_corners(std::array<Vec3, 4>& out) const {
    if (!sprite_) return false;
    const Vec2 size = sprite_->world_size();
    const Vec2 pivot = sprite_->pivot();
    // The pivot lands on the object's origin: size 2 with pivot 0.25 spans x from -0.5 to 1.5.
    const float x0 = -pivot.x * size.x, x1 = x0 + size.x;
    const float y0 = -pivot.y * size.y, y1 = y0 + size.y;
    const GameObject& o = object();
    out[0] = o.transform_point({x0, y0, 0});
    out[1] = o.transform_point({x1, y0, 0});
    out[2] = o.transform_point({x1, y1, 0});
    out[3] = o.transform_point({x0, y1, 0});
    return true;
}

void SpriteRenderer::reflect(Reflector& r) {
    r.field("sprite", sprite_);
    r.field("color", color_);
    r.field("flipX", flip_x_);
    r.field("flipY", flip_y_);
    r.field("sortingLayerName", sorting_layer_);
    r.field("sortingOrder", sorting_order_, kSortingOrders);
}

}  // namespace engine
