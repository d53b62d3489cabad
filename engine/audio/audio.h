#pragma once
// Audio sources play clips through a backend (SDL_mixer, or silent in tests); the listener holds the
// global volume and pause.

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void update() {}
};

}  // namespace engine
