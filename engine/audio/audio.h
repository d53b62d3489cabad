#pragma once
// The audio service: the listener (global volume and pause) and the routing of every AudioSource to a
// backend voice. The default backend is silent; the SDL layer passes its mixer backend in and installs the
// service with World::set_audio before any source exists.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/ref.h"

namespace engine {

class AudioSource;
class Clock;

class Audio {
public:
    Audio();  // silent
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Once a frame (the world calls it): advances the backend by the real frame time of the sources' world.
    virtual void update();
    // The same with an explicit real time step.
    void advance(float real_dt);

    AudioBackend& backend() { return *backend_; }

    // The listener. Volume is clamped to 0..1 and scales every source. Pausing holds every voice where it
    // is (their sources still report playing) until unpaused.
    float volume() const { return volume_; }
    void set_volume(float v);
    bool paused() const { return paused_; }
    void set_paused(bool p);

    // Sources register themselves when they wake up and leave when destroyed.
    VoiceId add(AudioSource& source);
    void remove(AudioSource& source);
    std::vector<AudioSource*> sources() const;

private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    const Clock* clock_ = nullptr;  // the world clock of the registered sources
    VoiceId next_voice_ = 1;
    float volume_ = 1;
    bool paused_ = false;
};

}  // namespace engine
