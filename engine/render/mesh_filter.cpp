/*
 * Places the quad's corners by sending half-size offsets through the object's transform, and
 * passes its own uv vectors to the shared mesh reflection.
 */
#include "engine/render/mesh_filter.h"

namespace engine {

std::array<Vec3, 4> MeshFilter::world_corners() const {
    const float hx = mesh_.size.x * 0.5f, hy = mesh_.size.y * 0.5f;
    const GameObject& o = object();
    return {o.transform_point({-hx, -hy, 0}), o.transform_point({hx, -hy, 0}), o.transform_point({hx, hy, 0}),
            o.transform_point({-hx, hy, 0})};
}

void MeshFilter::reflect(Reflector& r) {
    reflect_mesh(r, mesh_, uv_min_, uv_size_);
}

}  // namespace engine
