#pragma once
// Gives a cleaning tool its looping sound: plays while the tool moves over a board (tagged "mask"),
// pauses as soon as it stands still, is louder low on the board, fades out when it leaves.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/time/routine.h"

namespace game {

class BrushScript : public engine::Component {
public:
    static constexpr std::string_view objectTag = "mask";

    // Loop sound allowed.
    static inline bool soundonn = true;

    std::shared_ptr<engine::AudioClip> cleaningSound;
    // Replaced on the first frame by the menu's loop source, whose mute is the game's sound switch.
    engine::Ref<engine::AudioSource> loopSource;
    float posYSoundThreshold = -1.5f;
    bool soundIncreased = true;
    bool soundDecreased = false;
    bool isInsideBoard = false;
    bool isMoving = false;
    float checkTime = 0.05f;
    engine::Vec2 previousPos{};
    float soundTime = 0.1f;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;
    void on_trigger_exit(engine::Collider2D& other) override;

    void PlayLoop(const std::shared_ptr<engine::AudioClip>& clip);
    void StopSound();
    void CheckPos();
    void StopLoop();
    void ToggleSoundLoop();

    engine::Routine IncreaseSound();
    engine::Routine DecreaseSound();
    engine::Routine StopLoopingSound();

private:
    bool moved_since_window() const;
    bool touching_a_board();
    float volume() const;
    void set_volume(float v);

    // Boards entered and not yet left, to notice a contact that ends without an exit.
    std::vector<engine::Ref<engine::Collider2D>> boards_;
};

}  // namespace game
