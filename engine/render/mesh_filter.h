#pragma once
// Holds the mesh of its object: a flat quad centred on the object, in its xy plane.
#include <array>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    const Mesh& mesh() const { return mesh_; }
    Mesh& mesh() { return mesh_; }
    void set_mesh(const Mesh& m) { mesh_ = m; }

    // Corners in world space: bottom-left, bottom-right, top-right, top-left; their texture coordinates are
    // the corners of mesh().uv in the same order.
    std::array<Vec3, 4> world_corners() const;

    void reflect(Reflector& r) override;

private:
    Mesh mesh_;
    Vec2 uv_min_{0, 0};
    Vec2 uv_size_{1, 1};
};

}  // namespace engine
