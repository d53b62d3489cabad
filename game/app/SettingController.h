#pragma once
// A second settings panel that pauses the game clock and all audio output while open. Its switches act on
// the listener and the music for this run only; nothing is stored.
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace game {

class SettingController : public engine::Component {
public:
    static constexpr float kOpenSeconds = 0.1f;
    static constexpr float kBoxScale = 0.7f;

    // Its own open flag, separate from MainMenu's.
    static inline bool isActivePanel = false;

    engine::Ref<engine::GameObject> settingPanel;  // first child: the animated box
    engine::Ref<engine::GameObject> privecyPanel;
    engine::Ref<engine::Image> musicBtn;
    engine::Ref<engine::Image> soundBtn;
    std::shared_ptr<engine::Sprite> on;
    std::shared_ptr<engine::Sprite> off;
    // Looping sounds remembered to resume; only ever appended to.
    std::vector<engine::Ref<engine::AudioSource>> activeLoopSound;

    void reflect(engine::Reflector& r) override;
    void start() override;

    void PlayBtnClicked();
    void LoadScene();
    void SettingBtnClicked();
    void SoundMusicBtnClicked(int ind);
    void ActiveLoopSound();
    void ResumeLoopSound();
    void ClosePanels();
    void ExitYesBtn();
    void ExitNoBtn();
    void RateBtnClicked();
    void PolicyBtnClicked();
    void Home();
};

}  // namespace game
