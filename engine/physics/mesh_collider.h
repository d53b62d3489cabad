#pragma once
// A 3D collider for ray casts, shaped like its object's MeshFilter quad (or like its own quad when the
// object has no MeshFilter). The quad lies in the object's xy plane, centred on it.
#include <optional>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

struct RaycastHit;

class MeshCollider : public Component {
public:
    // The quad ray casts test: the MeshFilter's if there is one, else own_mesh.
    const Mesh& mesh() const;
    Mesh own_mesh;

    // Where a ray from origin along dir meets the quad, or nothing (parallel, behind the origin, outside).
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 dir) const;

    void reflect(Reflector& r) override;

private:
    Vec2 uv_min_{0, 0};
    Vec2 uv_size_{1, 1};
};

}  // namespace engine
