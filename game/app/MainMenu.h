#pragma once
// The main menu controller. Its statics are the game's shared settings state: they exist before any menu
// is shown and keep their values across every scene load for the whole run.
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

namespace game {

class MainMenu : public engine::Component {
public:
    // ---- shared settings flags (read across the game; written only by the menu's operations) ----
    // A menu panel (settings or exit) is open; decides what the back key does.
    static inline bool isActivePanel = false;
    // The settings panel is open over the game and the game clock is stopped: tools and taps ignore input.
    static inline bool settingPanelCheck = false;
    static inline bool onVibration = false;
    static inline bool offVibration = false;  // always !onVibration
    // The last sound-switch change switched sound on or off.
    static inline bool soundon = false;
    static inline bool soundof = false;
    // The live menu controller; overwritten by every menu on its first frame, never cleared.
    static inline engine::Ref<MainMenu> instance;

    // ---- scene references ----
    engine::Ref<engine::GameObject> exitPanel;     // first child: the animated box
    engine::Ref<engine::GameObject> settingPanel;  // first child: the animated box
    engine::Ref<engine::GameObject> privacyPanel;
    engine::Ref<engine::Image> musicBtn;
    engine::Ref<engine::Image> soundBtn;
    std::shared_ptr<engine::Sprite> on;
    std::shared_ptr<engine::Sprite> off;
    // The looping effect source: muted by the sound switch; the cleaning brush plays through it.
    engine::Ref<engine::AudioSource> loopsource;
    engine::Ref<engine::GameObject> offVibrate;
    engine::Ref<engine::GameObject> onVibrate;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;

    // ---- button handlers ----
    void PlayBtnClicked();
    void playbuttonOk();
    void LoadScene();
    void SettingBtnClicked();
    void SoundMusicBtnClicked(int ind);
    void ToggleVibration();
    void VibrationAdd();
    void VibrationOffAdd();
    void ClosePanels();
    void ExitPanelWorking();
    void ExitYesBtn();
    void ExitNoBtn();
    void RateBtnClicked();
    void PolicyBtnClicked();
    void PrivacyPolicyOff();
    void VisitWeb();
    void Home();

private:
    void back_in_level();
};

}  // namespace game
