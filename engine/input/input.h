#pragma once
// Pointer, touches and keys for one frame. The backend feeds events between frames; the world dispatches
// pointer press, drag and release to objects once per frame.

namespace engine {

class World;

class Input {
public:
    // Pointer press/drag/release to the UI or to the topmost object with a collider under the pointer.
    void dispatch(World& world);
    // Clears this frame's went-down / went-up flags.
    void end_frame();
};

}  // namespace engine
