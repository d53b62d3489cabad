#include "engine/render/mesh_filter.h"

namespace engine {

std::array<Vec3, 4> MeshFilter::world_corners() const {
    const float hx = mesh_.size.x * 0.5f, hy = mesh_.size.y * 0.5f;
    const GameObject& o = object();
    return {o.transform_point({-hx, -hy, 0}), o.transform_point({hx, -hy, 0}), o.transform_point({hx, hy, 0}),
            o.transform_point({-hx, hy, 0})};
}

void MeshFilter::reflect(Reflector& r) {
    r.field("size", mesh_.size);
    // Rect is not a reflected type; the uv rectangle travels as two vectors.
    uv_min_ = {mesh_.uv.x, mesh_.uv.y};
    uv_size_ = {mesh_.uv.w, mesh_.uv.h};
    r.field("uvMin", uv_min_);
    r.field("uvSize", uv_size_);
    mesh_.uv = {uv_min_.x, uv_min_.y, uv_size_.x, uv_size_.y};
}

}  // namespace engine
