#pragma once
// 2D trigger contacts and 3D ray casts against mesh colliders.

namespace engine {

class World;

class Physics {
public:
    // Raises trigger enter/exit for the pairs that began or stopped overlapping since the last frame.
    void step(World& world);
};

}  // namespace engine
