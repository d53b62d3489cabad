#pragma once
// The UI's event system: which element is selected, which canvases exist.

namespace engine {

class World;

class UiSystem {
public:
    void update(World&) {}
};

}  // namespace engine
