#include "engine/physics/mesh_collider.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"

namespace engine {

const Mesh& MeshCollider::mesh() const {
    if (const MeshFilter* f = object().get_component<MeshFilter>()) return f->mesh();
    return own_mesh;
}

std::optional<RaycastHit> MeshCollider::raycast(Vec3 origin, Vec3 dir) const {
    const Mesh& m = mesh();
    if (m.size.x == 0 || m.size.y == 0) return std::nullopt;
    const GameObject& o = object();
    // Objects only turn about z, so the quad's plane is z = const in the world.
    const float plane_z = o.transform_point({0, 0, 0}).z;
    if (std::fabs(dir.z) < 1e-12f) return std::nullopt;
    const float t = (plane_z - origin.z) / dir.z;
    if (t < 0) return std::nullopt;
    const Vec3 point = origin + dir * t;
    const Vec3 local = o.inverse_transform_point(point);
    // A collapsed scale leaves nothing to hit.
    const Vec3 s = o.lossy_scale();
    if (s.x == 0 || s.y == 0) return std::nullopt;
    const float fx = local.x / m.size.x + 0.5f, fy = local.y / m.size.y + 0.5f;
    constexpr float kEdge = 1e-5f;
    if (fx < -kEdge || fx > 1 + kEdge || fy < -kEdge || fy > 1 + kEdge) return std::nullopt;
    RaycastHit hit;
    hit.object = const_cast<GameObject*>(&o);
    hit.point = point;
    hit.texture_coord = {m.uv.x + fx * m.uv.w, m.uv.y + fy * m.uv.h};
    hit.distance = t * dir.length();
    return hit;
}

void MeshCollider::reflect(Reflector& r) {
    // Used only when the object has no MeshFilter.
    reflect_mesh(r, own_mesh, uv_min_, uv_size_);
}

}  // namespace engine
