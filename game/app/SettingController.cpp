/*
 * Runs a settings panel whose opening stops the game clock and the audio output, and whose closing
 * restores both. The switches read their state from the sound manager, change it there and then
 * swap their icons. Leaving for another scene sets LoadingScene::sceneInd first and loads the
 * scene after it.
 */
#include "game/app/SettingController.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/tween/tween.h"
#include "game/app/AppLinks.h"
#include "game/app/AudioManager.h"
#include "game/app/LoadingScene.h"
#include "game/app/shell_sounds.h"

namespace game {

namespace {

constexpr std::string_view kClick = "Clicked";
constexpr int kMainMenuIndex = 1;

void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* p = o.get()) p->set_active(on);
}

void show(const engine::Ref<engine::Image>& image, const std::shared_ptr<engine::Sprite>& sprite) {
    if (auto* i = image.get()) i->set_sprite(sprite);
}

// The first entry of the manager's list is taken as the music, so reordering that list changes
// what the music switch reports. No manager, no entries or no source all count as not playing.
bool music_playing(const AudioManager* am) {
    if (!am || am->sounds.empty()) return false;
    auto* src = am->sounds[0].source.get();
    return src && src->is_playing();
}

}  // namespace

void SettingController::reflect(engine::Reflector& r) {
    r.field("settingPanel", settingPanel);
    r.field("privecyPanel", privecyPanel);
    r.field("musicBtn", musicBtn);
    r.field("soundBtn", soundBtn);
    r.field("on", on);
    r.field("off", off);

    r.op("PlayBtnClicked", [this] { PlayBtnClicked(); });
    r.op("LoadScene", [this] { LoadScene(); });
    r.op("SettingBtnClicked", [this] { SettingBtnClicked(); });
    r.op("SoundMusicBtnClicked", std::function<void(int)>([this](int ind) { SoundMusicBtnClicked(ind); }));
    r.op("ActiveLoopSound", [this] { ActiveLoopSound(); });
    r.op("ResumeLoopSound", [this] { ResumeLoopSound(); });
    r.op("ClosePanels", [this] { ClosePanels(); });
    r.op("ExitYesBtn", [this] { ExitYesBtn(); });
    r.op("ExitNoBtn", [this] { ExitNoBtn(); });
    r.op("RateBtnClicked", [this] { RateBtnClicked(); });
    r.op("PolicyBtnClicked", [this] { PolicyBtnClicked(); });
    r.op("Home", [this] { Home(); });
}

void SettingController::start() {
    auto& device = world().device();
    device.set_screen_sleep_allowed(false);
    device.set_multi_touch_enabled(false);
    AudioManager* am = shell::sound_manager();
    // The icons are set from the manager's present state, since the switches may have been used
    // before this panel was loaded.
    show(musicBtn, music_playing(am) ? on : off);
    show(soundBtn, am && am->isSoundMute ? off : on);
}

void SettingController::SettingBtnClicked() {
    shell::play_sound(kClick);
    set_active(settingPanel, true);
    engine::World* w = &world();
    // Held in a lambda because it runs either when the box has finished opening or, without a box,
    // at once. It captures the world and not `this`; the flag it sets is static, so it needs no
    // live controller.
    auto pause = [w] {
        w->set_time_scale(0);
        w->audio().set_paused(true);
        isActivePanel = true;
    };
    auto* panel = settingPanel.get();
    if (engine::GameObject* box = panel ? panel->child(0) : nullptr)
        // A panel closed while its box was still opening must not pause the game behind it.
        world().tweens().scale_y(*box, kBoxScale, kOpenSeconds).on_complete([pause, shown = settingPanel] {
            if (shown && shown->active_self()) pause();
        });
    else
        pause();
}

// Undoes all that the pause set: clock, flag and audio output. It also does no harm before the
// opening tween ends, because that tween's callback checks that the panel is still active.
void SettingController::ClosePanels() {
    world().set_time_scale(1);
    isActivePanel = false;
    set_active(settingPanel, false);
    world().audio().set_paused(false);
}

void SettingController::ExitNoBtn() {
    shell::play_sound(kClick);
    world().set_time_scale(1);
    ClosePanels();
}

void SettingController::ExitYesBtn() { world().device().quit(); }

// 2 is the sound switch and 1 the music switch; other values only play the click.
void SettingController::SoundMusicBtnClicked(int ind) {
    shell::play_sound(kClick);
    AudioManager* am = shell::sound_manager();
    if (ind == 2) {
        // Without a manager there is nowhere to keep the mute state, so volume and icon are left
        // alone too.
        if (!am) return;
        if (am->isSoundMute) {
            world().audio().set_volume(1);
            show(soundBtn, on);
        } else {
            show(soundBtn, off);
            world().audio().set_volume(0);
        }
        am->isSoundMute = !am->isSoundMute;
    } else if (ind == 1) {
        // Read before BgController() changes it. With music playing, the icon becomes `off` and
        // the manager is told false; with music stopped, `on` and true.
        const bool playing = music_playing(am);
        show(musicBtn, playing ? off : on);
        if (am) am->BgController(!playing);
    }
}

void SettingController::ActiveLoopSound() {
    AudioManager* am = shell::sound_manager();
    if (!am) return;
    // The sources are collected before KillAllSounds(), so ResumeLoopSound() has something to
    // start again.
    for (const Sound& s : am->sounds)
        if (s.loop && s.source) activeLoopSound.push_back(s.source);
    am->KillAllSounds();
}

void SettingController::ResumeLoopSound() {
    for (const auto& src : activeLoopSound)
        if (auto* s = src.get()) s->play();
}

void SettingController::RateBtnClicked() {
    shell::play_sound(kClick);
    if (auto links = AppLinks::of(world())) world().device().open_url(links->store_page());
}

void SettingController::PolicyBtnClicked() {
    shell::play_sound(kClick);
    set_active(privecyPanel, true);
}

void SettingController::Home() {
    // A press from the open panel arrives with the clock at 0 and the audio paused, so this exit
    // has to restore both itself.
    world().set_time_scale(1);
    LoadingScene::sceneInd = 0;
    world().load_scene(kMainMenuIndex);
    world().audio().set_paused(false);
}

void SettingController::PlayBtnClicked() {
    shell::play_sound("play");
    LoadScene();
}

void SettingController::LoadScene() {
    LoadingScene::sceneInd = 2;
    world().load_scene(kMainMenuIndex);
}

}  // namespace game
