#pragma once
// Sound through SDL_mixer: each engine voice plays on a mixer channel while it sounds. Voices keep their own
// clock (like the silent backend) for time(); whether a voice still plays is asked of the mixer.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace platform {

class MixerBackend : public engine::AudioBackend {
public:
    MixerBackend();
    ~MixerBackend() override;

    void play(engine::VoiceId voice, const engine::AudioClip& clip, float volume, bool loop) override;
    void stop(engine::VoiceId voice) override;
    void pause(engine::VoiceId voice) override;
    void resume(engine::VoiceId voice) override;
    void set_volume(engine::VoiceId voice, float volume) override;
    void set_loop(engine::VoiceId voice, bool loop) override;
    bool is_playing(engine::VoiceId voice) const override;
    float time(engine::VoiceId voice) const override;
    void set_master_volume(float volume) override;
    void set_paused_all(bool paused) override;
    void update(float real_dt) override;

private:
    struct Voice {
        std::shared_ptr<void> chunk;  // keeps the clip's samples alive while they play
        int channel = -1;
        float length = 0;
        float time = 0;
        float volume = 1;
        bool loop = false;
        bool paused = false;
    };

    bool owns_channel(const Voice& v, engine::VoiceId id) const;
    void apply_volume(const Voice& v) const;
    int start_channel(Voice& v, engine::VoiceId id);

    std::unordered_map<engine::VoiceId, Voice> voices_;
    std::vector<engine::VoiceId> channel_owner_;
    float master_ = 1;
    bool paused_all_ = false;
    bool warned_ = false;
};

}  // namespace platform
