#pragma once
// Plays one clip at a time on its own voice. play() always starts from the beginning (a playing source
// restarts); stop() rewinds; pause()/unpause() hold and continue. A muted source keeps playing silently.
// play_on_awake starts it each time it is enabled with a clip; disabling the source stops it.
#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void set_clip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    float volume() const { return volume_; }
    void set_volume(float v);  // clamped to 0..1; applies at once to a playing source
    bool loop() const { return loop_; }
    void set_loop(bool l);
    bool mute() const { return mute_; }
    void set_mute(bool m);
    bool play_on_awake = false;

    void play();
    void stop();
    void pause();
    void unpause();
    bool is_playing() const;
    float time() const;  // seconds into the clip
    VoiceId voice() const { return voice_; }  // the backend's handle; 0 before the source woke up

    void reflect(Reflector& r) override;
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    float effective_volume() const { return mute_ ? 0.0f : volume_; }
    void ensure_registered();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    VoiceId voice_ = 0;  // 0 until registered with the audio service
};

}  // namespace engine
