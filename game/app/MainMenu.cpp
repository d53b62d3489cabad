/*
 * Runs the menu and the settings panel, which also opens over a level. start applies the stored
 * music, sound and vibration switches to the icons, the audio and the device; the button handlers
 * change them and save them again. update sends the back key either to the menu's panels or to
 * back_in_level, depending on the active scene. Static flags record which panel is open and
 * outlive scene loads, so the handlers that open, close or leave a panel must keep them and the
 * world's time scale in agreement.
 */
#include "game/app/MainMenu.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/store/preferences.h"
#include "engine/tween/tween.h"
#include "game/ads/ByteBrewAnalytics.h"
#include "game/app/AppLinks.h"
#include "game/app/AudioManager.h"
#include "game/app/LoadingScene.h"
#include "game/app/shell_sounds.h"
#include "game/flow/changescene.h"

namespace game {

namespace {

constexpr std::string_view kMenuScene = "1.MainMenu";
constexpr std::string_view kTap = "normaltap";
constexpr int kMainMenuIndex = 1;
// Trips to the gameplay scene and back to the menu both load this index; LoadingScene::sceneInd
// tells it where to go next.
constexpr int kLoadingIndex = 2;
constexpr int kGameplayIndex = 3;
// The sound-table row whose volume closing a panel restores.
constexpr std::size_t kRestoredRow = 15;
constexpr float kPlayDelay = 0.3f;
constexpr float kExitOpenSeconds = 0.5f;
constexpr float kSettingsBoxScale = 0.8f;

void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* p = o.get()) p->set_active(on);
}

void show(const engine::Ref<engine::Image>& image, const std::shared_ptr<engine::Sprite>& sprite) {
    if (auto* i = image.get()) i->set_sprite(sprite);
}

engine::GameObject* first_child(const engine::Ref<engine::GameObject>& panel) {
    auto* p = panel.get();
    return p ? p->child(0) : nullptr;
}

// Every effect row (all rows but the music) gets this volume.
void set_effect_volumes(AudioManager& am, float volume) {
    // Starts at 1 because row 0 is the music, which has its own switch.
    for (std::size_t i = 1; i < am.sounds.size(); ++i)
        if (auto* src = am.sounds[i].source.get()) src->set_volume(volume);
}

// Asks the source itself rather than the stored preference; an empty table or a row without a
// source counts as not playing.
bool music_playing(AudioManager& am) {
    if (am.sounds.empty()) return false;
    auto* src = am.sounds[0].source.get();
    return src && src->is_playing();
}

}  // namespace

void MainMenu::reflect(engine::Reflector& r) {
    r.field("exitPanel", exitPanel);
    r.field("settingPanel", settingPanel);
    r.field("privacyPanel", privacyPanel);
    r.field("musicBtn", musicBtn);
    r.field("soundBtn", soundBtn);
    r.field("on", on);
    r.field("off", off);
    r.field("loopsource", loopsource);
    r.field("offVibrate", offVibrate);
    r.field("onVibrate", onVibrate);

    r.op("PlayBtnClicked", [this] { PlayBtnClicked(); });
    r.op("playbuttonOk", [this] { playbuttonOk(); });
    r.op("LoadScene", [this] { LoadScene(); });
    r.op("SettingBtnClicked", [this] { SettingBtnClicked(); });
    r.op("SoundMusicBtnClicked", std::function<void(int)>([this](int ind) { SoundMusicBtnClicked(ind); }));
    r.op("ToggleVibration", [this] { ToggleVibration(); });
    r.op("VibrationAdd", [this] { VibrationAdd(); });
    r.op("VibrationOffAdd", [this] { VibrationOffAdd(); });
    r.op("ClosePanels", [this] { ClosePanels(); });
    r.op("ExitPanelWorking", [this] { ExitPanelWorking(); });
    r.op("ExitYesBtn", [this] { ExitYesBtn(); });
    r.op("ExitNoBtn", [this] { ExitNoBtn(); });
    r.op("RateBtnClicked", [this] { RateBtnClicked(); });
    r.op("PolicyBtnClicked", [this] { PolicyBtnClicked(); });
    r.op("PrivacyPolicyOff", [this] { PrivacyPolicyOff(); });
    r.op("VisitWeb", [this] { VisitWeb(); });
    r.op("Home", [this] { Home(); });
}

void MainMenu::start() {
    instance = ref_as<MainMenu>();
    auto& device = world().device();
    device.set_screen_sleep_allowed(false);
    device.set_multi_touch_enabled(false);

    auto& prefs = world().prefs();
    AudioManager* am = shell::sound_manager();

    // A preference that was never stored reads as 1, so music, sound and vibration all start
    // switched on.
    const bool music = prefs.get_int("MusicOn", 1) == 1;
    show(musicBtn, music ? on : off);
    if (am) am->BgController(music);

    const bool sound = prefs.get_int("SoundOn", 1) == 1;
    show(soundBtn, sound ? on : off);
    if (am) {
        am->isSoundMute = !sound;
        set_effect_volumes(*am, sound ? 1.0f : 0.0f);
    }
    // The loop source follows the stored switch too; flipping it blindly would invert it after a restart
    // with sound off.
    if (auto* src = loopsource.get()) src->set_mute(!sound);

    onVibration = prefs.get_int("VibrationOn", 1) == 1;
    offVibration = !onVibration;
    set_active(onVibrate, onVibration);
    set_active(offVibrate, offVibration);
    if (onVibration) device.vibrate();
}

void MainMenu::update() {
    if (!world().input().key_down(engine::Key::Escape)) return;
    if (world().active_scene_name() != kMenuScene) {
        back_in_level();
        return;
    }
    // While the privacy panel shows, the back key does nothing, so the exit panel cannot open on
    // top of it.
    if (auto* p = privacyPanel.get(); p && p->active_in_hierarchy()) return;
    if (isActivePanel)
        ClosePanels();
    else
        ExitPanelWorking();
}

// The back key while a level is being repaired: a popup closes as its No or Close would, else the
// settings panel opens (and closes again on the next press).
void MainMenu::back_in_level() {
    changescene* cs = changescene::instance.get();
    if (!cs) return;
    // The order matters: the skip popup is answered before the settings panel is looked at, so one
    // press closes one thing.
    if (cs->skip_popup_visible()) {
        cs->OnSkipPopupNo();
        return;
    }
    if (settingPanelCheck) {
        ClosePanels();
        return;
    }
    const engine::GameObject* complete = cs->Levelcomplete.get();
    // Once the level-complete panel is up, the back key no longer opens the settings.
    if (complete && complete->active_in_hierarchy()) return;
    for (const auto& level : cs->Levels1)
        if (level && level->active_in_hierarchy()) {
            // Opens only while some level object is active; with none active the press is ignored.
            SettingBtnClicked();
            return;
        }
}

void MainMenu::ExitPanelWorking() {
    isActivePanel = true;
    engine::GameObject* box = first_child(exitPanel);
    // The box is flattened to zero height before the panel is activated, so it does not flash at
    // full size before the tween grows it to 1.
    if (box) box->set_local_scale({1, 0, 0});
    set_active(exitPanel, true);
    if (box) world().tweens().scale_y(*box, 1, kExitOpenSeconds).set_ease(engine::Ease::InOutBack);
    shell::play_sound(kTap);
}

void MainMenu::ClosePanels() {
    // Undoes the stop made by SettingBtnClicked; without it the game would stay frozen after the
    // panel closes.
    world().set_time_scale(1);
    // Only while sound is on: with the switch off every effect row stays silent.
    if (AudioManager* am = shell::sound_manager(); am && !am->isSoundMute && am->sounds.size() > kRestoredRow)
        if (auto* src = am->sounds[kRestoredRow].source.get()) src->set_volume(1);
    shell::play_sound(kTap);
    isActivePanel = false;
    // Clearing this also cancels the effect of a still pending completion callback from
    // SettingBtnClicked, which tests the flag before stopping the clock.
    settingPanelCheck = false;
    set_active(settingPanel, false);
    // The exit panel is touched only in the menu scene; in a level only the settings panel needs
    // hiding.
    if (world().active_scene_name() == kMenuScene) set_active(exitPanel, false);
    shell::play_sound(kTap);
}

void MainMenu::ExitNoBtn() { ClosePanels(); }

void MainMenu::ExitYesBtn() { world().device().quit(); }

void MainMenu::SettingBtnClicked() {
    // A second press while the panel is open must not flatten the box and start the animation
    // again.
    if (settingPanelCheck) return;
    engine::GameObject* box = first_child(settingPanel);
    if (box) box->set_local_scale({kSettingsBoxScale, 0, 0});
    isActivePanel = true;
    settingPanelCheck = true;
    set_active(settingPanel, true);
    if (box) {
        // The callback uses only this world pointer and a static flag, so it does not depend on
        // this menu component.
        engine::World* w = &world();
        // The clock stops once the box is fully open, unless the panel was closed before that (a back
        // key in the same frame): the menu would otherwise stay frozen with no panel to close.
        world()
            .tweens()
            .scale(*box, {kSettingsBoxScale, kSettingsBoxScale, 0}, 0)
            .on_complete([w] {
                if (settingPanelCheck) w->set_time_scale(0);
            });
    } else {
        // With no box there is no tween to wait for, so the clock stops at once.
        world().set_time_scale(0);
    }
    shell::play_sound(kTap);
}

// The button passes 1 for the music switch and 2 for the sound switch; other values do nothing.
void MainMenu::SoundMusicBtnClicked(int ind) {
    AudioManager* am = shell::sound_manager();
    auto& prefs = world().prefs();
    if (ind == 1) {
        // The switch works from what is really playing, read before BgController changes it. If
        // the music is playing, the icon becomes off, the music stops and MusicOn is stored as 0.
        const bool playing = am && music_playing(*am);
        show(musicBtn, playing ? off : on);
        shell::play_sound(kTap);
        if (am) am->BgController(!playing);
        prefs.set_int("MusicOn", playing ? 0 : 1);
        prefs.save();
    } else if (ind == 2) {
        const bool wasMuted = am && am->isSoundMute;
        // The loop source is muted exactly when sound is off (set, not flipped, so it cannot drift).
        if (auto* src = loopsource.get()) src->set_mute(!wasMuted);
        shell::play_sound(kTap);
        // wasMuted can be true only when a manager exists, which is why this branch uses am
        // without testing it; the other branch has to test.
        if (wasMuted) {
            show(soundBtn, on);
            am->isSoundMute = false;
            set_effect_volumes(*am, 1);
            soundon = true;
            soundof = false;
            // A second tap sound, played now that the mute flag is cleared and the effect volumes
            // are back at 1.
            shell::play_sound(kTap);
            prefs.set_int("SoundOn", 1);
        } else {
            show(soundBtn, off);
            if (am) {
                am->isSoundMute = true;
                set_effect_volumes(*am, 0);
            }
            soundon = false;
            soundof = true;
            prefs.set_int("SoundOn", 0);
        }
        prefs.save();
    }
}

void MainMenu::ToggleVibration() {
    shell::play_sound(kTap);
    // Both flags come from this one old value, so they stay opposite: true gives onVibration false
    // and offVibration true, and VibrationOn is stored as 0.
    const bool was = onVibration;
    onVibration = !was;
    offVibration = was;
    set_active(offVibrate, !onVibration);
    set_active(onVibrate, onVibration);
    auto& prefs = world().prefs();
    prefs.set_int("VibrationOn", onVibration ? 1 : 0);
    prefs.save();
    // Switching on buzzes once; switching off stays still.
    if (onVibration) world().device().vibrate();
}

// Both handlers flip the current state; neither forces it on or off.
void MainMenu::VibrationAdd() { ToggleVibration(); }
void MainMenu::VibrationOffAdd() { ToggleVibration(); }

void MainMenu::PlayBtnClicked() {
    shell::play_sound("play");
    // The string has to match the operation name registered in reflect. The 0.3 s delay leaves the
    // play sound a moment before the scene changes.
    invoke("playbuttonOk", kPlayDelay);
    if (auto* a = ByteBrewAnalytics::instance.get())
        a->PlayBtnPress();
    else
        engine::Log::missing("MainMenu: the analytics wrapper (ByteBrewAnalytics) is missing");
}

void MainMenu::playbuttonOk() {
    // Set before the load, because LoadingScene::nextscene reads it to choose the scene that
    // follows the bar.
    LoadingScene::sceneInd = kGameplayIndex;
    world().load_scene(kLoadingIndex);
}

void MainMenu::LoadScene() { playbuttonOk(); }

void MainMenu::Home() {
    // Home can be pressed from the settings panel, which stops the clock, so it is started again
    // before leaving.
    world().set_time_scale(1);
    LoadingScene::sceneInd = kMainMenuIndex;
    world().load_scene(kLoadingIndex);
    // As a static this survives the scene load; left true, SettingBtnClicked would return at once
    // in the next scene.
    settingPanelCheck = false;
    shell::play_sound(kTap);
}

void MainMenu::RateBtnClicked() {
    shell::play_sound(kTap);
    if (auto* a = ByteBrewAnalytics::instance.get())
        a->RateUs();
    else
        engine::Log::missing("MainMenu: the analytics wrapper (ByteBrewAnalytics) is missing");
    // Without the links asset no page opens, but the tap sound and the analytics call have already
    // happened.
    if (auto links = AppLinks::of(world())) world().device().open_url(links->store_page());
}

void MainMenu::PolicyBtnClicked() {
    shell::play_sound(kTap);
    // This leaves isActivePanel alone; update checks the privacy panel's own visibility instead.
    set_active(privacyPanel, true);
}

void MainMenu::PrivacyPolicyOff() {
    shell::play_sound(kTap);
    set_active(privacyPanel, false);
}

void MainMenu::VisitWeb() {
    shell::play_sound(kTap);
    // The panel closes before the links are looked up, so it goes away even when no address can be
    // opened.
    set_active(privacyPanel, false);
    if (auto links = AppLinks::of(world())) world().device().open_url(links->website);
}

}  // namespace game
