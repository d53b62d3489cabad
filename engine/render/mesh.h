#pragma once
// The only mesh the game needs: a flat quad centred on its object, with texture coordinates.
#include "engine/core/math.h"

namespace engine {

struct Mesh {
    Vec2 size{1, 1};       // world units before the object's scale
    Rect uv{0, 0, 1, 1};   // texture coordinates of the bottom-left corner and extent
};

}  // namespace engine
