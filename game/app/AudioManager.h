#pragma once
// The one place sounds and the music are played, by name. It lives for the whole run so the music keeps
// going across the splash, menu, loading and gameplay scenes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace game {

// One row of the sound table, filled in the scene.
struct Sound {
    std::string name;  // exact, case-sensitive key
    std::shared_ptr<engine::AudioClip> clip;
    float volum = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    // Made for the row when the manager is created; never set in the scene.
    engine::Ref<engine::AudioSource> source;

    void reflect(engine::Reflector& r);
};

class AudioManager : public engine::Component {
public:
    static inline engine::Ref<AudioManager> instance;

    // Row 0 is the background music.
    std::vector<Sound> sounds;
    bool isSoundMute = false;
    bool canVibrate = true;

    void reflect(engine::Reflector& r) override;
    void awake() override;

    // Restarts the first row named `name`, unless muted.
    void Play(std::string_view name);
    void Stop(std::string_view name);
    // Stops every row but the music.
    void KillAllSounds();
    // Starts or stops the music whatever the mute flag says.
    void BgController(bool play);
    void Vibrate();

private:
    Sound* find(std::string_view name);
};

}  // namespace game
