#pragma once
// A backend without sound: it only keeps each voice's time against its clip's length, so a non-looping
// voice stops playing when its clip would have ended. Used headless and in tests.
#include <unordered_map>

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentBackend : public AudioBackend {
public:
    void play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void stop(VoiceId voice) override;
    void pause(VoiceId voice) override;
    void resume(VoiceId voice) override;
    void set_volume(VoiceId voice, float volume) override;
    void set_loop(VoiceId voice, bool loop) override;
    bool is_playing(VoiceId voice) const override;
    float time(VoiceId voice) const override;
    void set_master_volume(float volume) override { master_volume_ = volume; }
    void set_paused_all(bool paused) override { paused_all_ = paused; }
    void update(float real_dt) override;

    float volume(VoiceId voice) const;
    float master_volume() const { return master_volume_; }
    bool paused_all() const { return paused_all_; }

private:
    struct Voice {
        float length = 0;
        float time = 0;
        float volume = 1;
        bool loop = false;
        bool playing = false;
        bool paused = false;
    };
    std::unordered_map<VoiceId, Voice> voices_;
    float master_volume_ = 1;
    bool paused_all_ = false;
};

}  // namespace engine
