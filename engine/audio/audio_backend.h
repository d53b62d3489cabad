#pragma once
// Where sources make sound. Each source owns one voice, named by a handle the Audio service hands out;
// the backend maps it to a mixer channel (SDL_mixer) or just keeps time (SilentBackend).
#include <cstdint>

namespace engine {

class AudioClip;

using VoiceId = std::uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts the clip on the voice from its beginning, replacing whatever the voice played.
    virtual void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void pause(VoiceId voice) = 0;
    virtual void resume(VoiceId voice) = 0;
    // The voice's own volume (0..1, already 0 when muted); the master volume scales it on top.
    virtual void set_volume(VoiceId voice, float volume) = 0;
    virtual void set_loop(VoiceId voice, bool loop) = 0;
    // Started and not yet stopped or run out; a paused voice counts as not playing.
    virtual bool is_playing(VoiceId voice) const = 0;
    // Seconds into the clip.
    virtual float time(VoiceId voice) const = 0;
    // The listener: master volume 0..1 and a pause of everything.
    virtual void set_master_volume(float volume) = 0;
    virtual void set_paused_all(bool paused) = 0;
    // Once a frame, with the real (unscaled) frame time.
    virtual void update(float /*real_dt*/) {}
};

}  // namespace engine
