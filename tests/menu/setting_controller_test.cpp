/*
 * Drives SettingController directly, by method calls and not by clicks, on a small panel built
 * inside the splash scene. That scene supplies the AudioManager but no MainMenu, so the controller
 * is the one settings code at work. The tests watch what it changes outside itself: the time
 * scale, the audio listener, a static flag and the sound rows. Waiting goes by real time, since an
 * open panel stops game time.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/ui/rect_transform.h"
#include "game/app/SettingController.h"
#include "menu_world.h"

namespace {

using namespace menu_test;
using game::SettingController;

struct ControllerMenu : MenuWorld {
    SettingController* sc = nullptr;
    ControllerMenu() : MenuWorld(0) {
        // reset_run_statics() doesn't cover this flag, so the fixture clears it here and again in
        // its destructor.
        SettingController::isActivePanel = false;
        auto& o = world.create_object("Settings");
        sc = &o.add_component<SettingController>();
        auto& panel = world.create_object("Panel", &o);
        world.create_object("Box", &panel);
        panel.set_active(false);
        sc->settingPanel = panel.ref();
        auto& music = world.create_object("Music", &o).add_component<engine::Image>();
        auto& sound = world.create_object("Sound", &o).add_component<engine::Image>();
        sc->musicBtn = music.ref_as<engine::Image>();
        sc->soundBtn = sound.ref_as<engine::Image>();
        sc->on = on;
        sc->off = off;
        // Lets the controller run a frame with its fields wired. The sound switch test expects the
        // "on" sprite right after this, before a press.
        frames(1);
    }
    // Undoes a pause or a mute that a test left behind; it runs before ~MenuWorld(), while world
    // still exists.
    ~ControllerMenu() {
        SettingController::isActivePanel = false;
        world.audio().set_paused(false);
        world.audio().set_volume(1);
    }
};

TEST(SettingController, OpeningPausesClockAndAudioOnceTheBoxIsOpenClosingResumes) {
    ControllerMenu w;
    w.sc->SettingBtnClicked();
    EXPECT_TRUE(w.find("Settings/Panel").active_self());
    // The flag and the pause wait for the box to finish opening, so right after the call the panel
    // is visible but not yet active.
    EXPECT_FALSE(SettingController::isActivePanel);
    w.until(w.world.clock().real_time() + SettingController::kOpenSeconds + 0.05);
    EXPECT_TRUE(SettingController::isActivePanel);
    EXPECT_EQ(w.world.time_scale(), 0.0f);
    EXPECT_TRUE(w.world.audio().paused());
    EXPECT_NEAR(w.find("Settings/Panel/Box").local_scale().y, SettingController::kBoxScale, 1e-4f);

    w.sc->ExitNoBtn();
    EXPECT_FALSE(SettingController::isActivePanel);
    EXPECT_EQ(w.world.time_scale(), 1.0f);
    EXPECT_FALSE(w.world.audio().paused());
    EXPECT_FALSE(w.find("Settings/Panel").active_self());
}

TEST(SettingController, ClosedWhileTheBoxIsStillOpeningStaysUnpaused) {
    ControllerMenu w;
    w.sc->SettingBtnClicked();
    w.frames(2);  // the box needs 0.1 s to open
    w.sc->ClosePanels();
    // Waits past the moment the box would have been open, so an opening that wasn't cancelled
    // would show up as a late pause.
    w.until(w.world.clock().real_time() + SettingController::kOpenSeconds + 0.1);
    EXPECT_FALSE(SettingController::isActivePanel);
    EXPECT_EQ(w.world.time_scale(), 1.0f);
    EXPECT_FALSE(w.world.audio().paused());
    EXPECT_FALSE(w.find("Settings/Panel").active_self());
}

TEST(SettingController, SoundSwitchDrivesTheListenerAndStoresNothing) {
    ControllerMenu w;
    EXPECT_EQ(w.sc->soundBtn->sprite(), w.on);
    // Argument 2 selects the sound switch, as on the menu's Sound button; 1 is music.
    w.sc->SoundMusicBtnClicked(2);
    EXPECT_FLOAT_EQ(w.world.audio().volume(), 0.0f);
    EXPECT_TRUE(w.sounds().isSoundMute);
    EXPECT_EQ(w.sc->soundBtn->sprite(), w.off);
    w.sc->SoundMusicBtnClicked(2);
    EXPECT_FLOAT_EQ(w.world.audio().volume(), 1.0f);
    EXPECT_FALSE(w.sounds().isSoundMute);
    EXPECT_FALSE(w.prefs().has_key("SoundOn"));
    EXPECT_FALSE(w.prefs().has_key("MusicOn"));
}

TEST(SettingController, LoopSoundsAreRememberedOnEveryCallAndResumedInOrder) {
    ControllerMenu w;
    w.sound(5).play();  // fx5 is a looping row
    w.sc->ActiveLoopSound();
    EXPECT_FALSE(w.sound(5).is_playing());
    // fx5 is already stopped here and is still added again: two looping rows times two calls give
    // 4 entries.
    w.sc->ActiveLoopSound();
    // Music and fx5 loop, and the list is never emptied.
    EXPECT_EQ(w.sc->activeLoopSound.size(), 4u);
    w.sc->ResumeLoopSound();
    EXPECT_TRUE(w.sound(5).is_playing());
}

}  // namespace
