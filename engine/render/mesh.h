#pragma once
// The only mesh the game needs: a flat quad centred on its object, with texture coordinates.
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

struct Mesh {
    Vec2 size{1, 1};       // world units before the object's scale
    Rect uv{0, 0, 1, 1};   // texture coordinates of the bottom-left corner and extent
};

// Scene fields "size", "uvMin", "uvSize" of a component that holds a mesh. Rect is not a reflected type, so
// the uv rectangle travels as two vectors the component keeps (reflectors may hold on to field addresses).
inline void reflect_mesh(Reflector& r, Mesh& mesh, Vec2& uv_min, Vec2& uv_size) {
    r.field("size", mesh.size);
    uv_min = {mesh.uv.x, mesh.uv.y};
    uv_size = {mesh.uv.w, mesh.uv.h};
    r.field("uvMin", uv_min);
    r.field("uvSize", uv_size);
    mesh.uv = {uv_min.x, uv_min.y, uv_size.x, uv_size.y};
}

}  // namespace engine
