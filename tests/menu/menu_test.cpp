/*
 * Drives the game's main menu in a simulated world and checks what each button press and back key
 * leaves behind. Most cases start from an OpenMenu, act through pointer clicks or keys, and then
 * read the menu's static flags, the sound table, the stored preferences and the recording device.
 * The statics outlive scene loads, so some cases check what is still set after a change of scene.
 * Cases about a restart build two worlds in turn on one preferences file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engine/core/log.h"
#include "game/app/AppLinks.h"
#include "game/app/LoadingScene.h"
#include "game/app/MainMenu.h"
#include "game/app/PrivacyPolicy.h"
#include "menu_world.h"

namespace {

using namespace menu_test;
using game::MainMenu;

// A menu past its first frame with the privacy notice dismissed.
struct OpenMenu : MenuWorld {
    // The first frame lets the privacy panel settle whether it stays open; with a used preferences
    // file it may already be closed, and then there is nothing to click. The final hush() stops
    // the tap left by Accept, so a sound heard later belongs to the test's own action.
    explicit OpenMenu(const std::filesystem::path& prefs_file = {}) : MenuWorld(1, prefs_file) {
        frames(1);
        if (find("Canvas/PrivacyPanel").active_self()) click("Canvas/PrivacyPanel/Box/Accept");
        hush();
    }
    // Open means four things at once: both static flags, a stopped game clock and an active panel.
    // Checking them together catches a state where only some were updated.
    bool settings_open() const {
        return MainMenu::settingPanelCheck && MainMenu::isActivePanel && world.time_scale() == 0 &&
               world.find_any("Canvas/SettingsPanel")->active_self();
    }
    // The exact opposite of settings_open() in all four parts, so a half-closed panel satisfies
    // neither.
    bool settings_closed() const {
        return !MainMenu::settingPanelCheck && !MainMenu::isActivePanel && world.time_scale() == 1 &&
               !world.find_any("Canvas/SettingsPanel")->active_self();
    }
};


TEST(SettingsPanel, OpensAndClosesBetweenItsTwoStates) {
    OpenMenu w;
    ASSERT_TRUE(w.settings_closed());

    w.click("Canvas/Settings");
    EXPECT_TRUE(w.settings_open());
    // The game clock is stopped; the box stands at its open scale.
    EXPECT_EQ(w.find("Canvas/SettingsPanel/Box").local_scale(), (engine::Vec3{0.8f, 0.8f, 0}));
    // The 30 frames below are half a second of real time, yet the game clock must not move while
    // its scale is 0.
    const double frozen = w.world.clock().time();
    w.frames(30);
    EXPECT_DOUBLE_EQ(w.world.clock().time(), frozen);

    // A second opening does nothing (no tap sound, nothing reset).
    w.hush();
    // The handler is called directly because the panel's backdrop now covers the Settings button
    // and would take a pointer press.
    w.menu().SettingBtnClicked();
    w.frames(1);
    EXPECT_FALSE(w.sound(1).is_playing());
    EXPECT_TRUE(w.settings_open());

    w.click("Canvas/SettingsPanel/Box/Close");
    EXPECT_TRUE(w.settings_closed());
    EXPECT_TRUE(w.sound(1).is_playing());
    // The sound table gives row 15 a volume of 0.9, so 1.0 cannot be the table's own value.
    EXPECT_FLOAT_EQ(w.sound(15).volume(), 1.0f);
}

// Home clears settingPanelCheck but leaves isActivePanel set. Being static, that flag is carried
// through the loading scene into the next menu, where it uses up one back key.
TEST(SettingsPanel, HomeLeavesThroughTheLoadingSceneWithTheActiveFlagStillSet) {
    OpenMenu w;
    w.click("Canvas/Settings");
    w.click("Canvas/SettingsPanel/Box/Home");
    EXPECT_EQ(w.scene(), "Loading");
    // Build index 1 is the menu, so the loading scene is told to return there.
    EXPECT_EQ(game::LoadingScene::sceneInd, 1);
    EXPECT_FALSE(MainMenu::settingPanelCheck);
    EXPECT_TRUE(MainMenu::isActivePanel);
    EXPECT_EQ(w.world.time_scale(), 1.0f);

    // until() takes an absolute time, hence the current time is added. 6.1 s is 366 frames, enough
    // for the loading scene to finish.
    w.until(w.world.clock().real_time() + 6.1);
    ASSERT_EQ(w.scene(), "1.MainMenu");
    w.frames(1);
    // The first back key only clears the leftover flag; the second opens the exit panel.
    w.back_key();
    EXPECT_FALSE(MainMenu::isActivePanel);
    EXPECT_FALSE(w.find("Canvas/ExitPanel").active_self());
    w.back_key();
    EXPECT_TRUE(MainMenu::isActivePanel);
    EXPECT_TRUE(w.find("Canvas/ExitPanel").active_self());
}

TEST(SettingsPanel, ClosedInTheFrameItOpenedLeavesTheClockRunning) {
    OpenMenu w;
    // The settings button's release and the back key arrive in the same frame: the panel opens on the
    // release and the back key closes it before the box's opening tween has finished.
    auto& rt = w.get<engine::RectTransform>("Canvas/Settings");
    // click() cannot be used here: it steps the world straight after the release, which would put
    // the back key in a later frame.
    const engine::Rect r = rt.screen_rect();
    w.world.input().feed_pointer_move({r.x + r.w / 2, r.y + r.h / 2});
    w.world.input().feed_pointer_button(true);
    // The press gets a frame of its own, so that the release and the Escape key can share the next
    // one.
    w.world.step(kFrame);
    w.world.input().feed_pointer_button(false);
    w.world.input().feed_key(engine::Key::Escape, true);
    w.world.step(kFrame);
    w.world.input().feed_key(engine::Key::Escape, false);
    // Two more frames give anything still pending from the opening a chance to act. If it stopped
    // the clock after the close, the time scale check in settings_closed() would fail.
    w.frames(2);
    EXPECT_TRUE(w.settings_closed());

    // The menu still works: Play leaves for the loading scene after its short delay.
    w.click("Canvas/Play");
    w.frames(30);
    EXPECT_EQ(w.scene(), "Loading");
}

TEST(BackKey, OpensAndClosesTheExitPanelOnlyInTheMenuAndNotOverThePrivacyNotice) {
    // The first three flags set up the situation, and the last two give the expected exit panel
    // state and isActivePanel after one more back key.
    struct Case {
        const char* what;
        bool privacy_open;
        bool panel_open;
        bool in_menu;
        bool exit_after;
        bool flag_after;
    };
    const std::vector<Case> cases = {
        {"no panel", false, false, true, true, true},
        {"exit panel open", false, true, true, false, false},
        {"privacy notice up", true, false, true, false, false},
        {"outside the menu scene", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row resets the statics, so no row inherits a flag from the one
        // before.
        OpenMenu w;
        // This first back key opens the exit panel, so the one under test has to close it: both
        // expected values in that row are false.
        if (c.panel_open) w.back_key();
        if (c.privacy_open) w.click("Canvas/Policy");
        if (!c.in_menu) {
            // The same controller over another scene (the gameplay scene carries one for its settings).
            w.world.load_scene_now(3);
            // Only exitPanel is wired, since it is the one object this row looks at. The
            // controller gets a frame before the key arrives.
            auto& m = w.world.create_object("Menu").add_component<MainMenu>();
            m.exitPanel = w.world.create_object("Exit").ref();
            m.exitPanel->set_active(false);
            w.frames(1);
        }
        w.back_key();
        GameObject* exit = w.world.find_any(c.in_menu ? "Canvas/ExitPanel" : "Exit");
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->active_self(), c.exit_after);
        EXPECT_EQ(MainMenu::isActivePanel, c.flag_after);
    }
}

TEST(ExitPanel, YesQuitsAndNoCloses) {
    OpenMenu w;
    w.back_key();
    // 40 frames are about 0.67 s.
    w.frames(40);  // the box has grown in
    EXPECT_NEAR(w.find("Canvas/ExitPanel/Box").local_scale().y, 1.0f, 1e-4f);
    w.click("Canvas/ExitPanel/Box/No");
    EXPECT_FALSE(w.find("Canvas/ExitPanel").active_self());
    EXPECT_FALSE(w.device().quit_requested());
    w.back_key();
    // The box grows in again on every opening, and click() aims at the button's current rectangle,
    // so the wait is repeated before Yes.
    w.frames(40);
    w.click("Canvas/ExitPanel/Box/Yes");
    EXPECT_TRUE(w.device().quit_requested());
}

TEST(SoundSwitches, SoundMutesEffectsButNotTheMusicAndMusicLeavesEffectsAlone) {
    OpenMenu w;
    w.click("Canvas/Settings");
    ASSERT_TRUE(w.sound(0).is_playing());

    w.click("Canvas/SettingsPanel/Box/Sound");
    EXPECT_TRUE(w.sounds().isSoundMute);
    // Row 0 is the music and is left out; it is checked separately against its own volume.
    for (std::size_t row = 1; row < kSounds.size(); ++row) EXPECT_FLOAT_EQ(w.sound(row).volume(), 0.0f) << row;
    EXPECT_FLOAT_EQ(w.sound(0).volume(), kMusicVolume);
    EXPECT_TRUE(w.sound(0).is_playing());
    // The loop source is not part of the sound table, so it is silenced through its mute flag and
    // not by a volume of 0.
    EXPECT_TRUE(w.menu().loopsource->mute());
    EXPECT_TRUE(MainMenu::soundof);
    EXPECT_FALSE(MainMenu::soundon);
    // The fallback of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(w.prefs().get_int("SoundOn", -1), 0);
    EXPECT_EQ(w.menu().soundBtn->sprite(), w.off);
    // Closing the panel while sound is off keeps the restored row silent too.
    w.click("Canvas/SettingsPanel/Box/Close");
    EXPECT_FLOAT_EQ(w.sound(15).volume(), 0.0f);
    w.click("Canvas/Settings");

    // Back on: the first tap is swallowed by the mute, the second one plays.
    w.hush();
    w.click("Canvas/SettingsPanel/Box/Sound");
    EXPECT_FALSE(w.sounds().isSoundMute);
    for (std::size_t row = 1; row < kSounds.size(); ++row) EXPECT_FLOAT_EQ(w.sound(row).volume(), 1.0f) << row;
    EXPECT_FLOAT_EQ(w.sound(0).volume(), kMusicVolume);
    EXPECT_TRUE(w.sound(1).is_playing());
    EXPECT_FALSE(w.menu().loopsource->mute());
    EXPECT_TRUE(MainMenu::soundon);
    EXPECT_EQ(w.prefs().get_int("SoundOn", -1), 1);

    w.click("Canvas/SettingsPanel/Box/Music");
    EXPECT_FALSE(w.sound(0).is_playing());
    EXPECT_EQ(w.prefs().get_int("MusicOn", -1), 0);
    EXPECT_EQ(w.menu().musicBtn->sprite(), w.off);
    for (std::size_t row = 1; row < kSounds.size(); ++row) EXPECT_FLOAT_EQ(w.sound(row).volume(), 1.0f) << row;
    w.click("Canvas/SettingsPanel/Box/Music");
    EXPECT_TRUE(w.sound(0).is_playing());
    EXPECT_EQ(w.prefs().get_int("MusicOn", -1), 1);
}

TEST(SoundSwitches, ChoicesSurviveARestart) {
    // Both worlds below open the same file. The inner block destroys the first one before the
    // second opens the store, as a real restart would.
    const test_support::TempDir dir("mendery_menu_restart");
    const auto file = dir / "prefs.db";
    {
        OpenMenu w(file);
        EXPECT_EQ(w.device().vibrations(), 1);  // nothing stored yet: all on, one buzz
        w.click("Canvas/Settings");
        w.click("Canvas/SettingsPanel/Box/Music");
        w.click("Canvas/SettingsPanel/Box/Sound");
        w.click("Canvas/SettingsPanel/Box/VibrationOn");
        EXPECT_FALSE(MainMenu::onVibration);
    }
    OpenMenu w(file);
    EXPECT_FALSE(w.sound(0).is_playing());
    EXPECT_TRUE(w.sounds().isSoundMute);
    EXPECT_FLOAT_EQ(w.sound(3).volume(), 0.0f);
    EXPECT_EQ(w.menu().musicBtn->sprite(), w.off);
    EXPECT_EQ(w.menu().soundBtn->sprite(), w.off);
    EXPECT_FALSE(MainMenu::onVibration);
    // The statics are reset to false between the worlds, so a true offVibration shows that loading
    // the menu set it from the stored value.
    EXPECT_TRUE(MainMenu::offVibration);
    EXPECT_TRUE(w.find("Canvas/SettingsPanel/Box/VibrationOff").active_self());
    EXPECT_FALSE(w.find("Canvas/SettingsPanel/Box/VibrationOn").active_self());
    // The device belongs to the new world and its count starts again at 0; with vibration stored
    // as off, opening the menu adds no buzz.
    EXPECT_EQ(w.device().vibrations(), 0);
    // The loop source starts muted with the stored switch, and switching sound back on un-mutes it.
    EXPECT_TRUE(w.menu().loopsource->mute());
    w.click("Canvas/Settings");
    w.click("Canvas/SettingsPanel/Box/Sound");
    EXPECT_FALSE(w.menu().loopsource->mute());
    EXPECT_FALSE(w.sounds().isSoundMute);
}

TEST(Vibration, ToggleFlipsBothFlagsStoresAndBuzzesWhenTurnedOn) {
    OpenMenu w;
    ASSERT_TRUE(MainMenu::onVibration);
    w.click("Canvas/Settings");
    w.click("Canvas/SettingsPanel/Box/VibrationOn");
    EXPECT_FALSE(MainMenu::onVibration);
    EXPECT_TRUE(MainMenu::offVibration);
    EXPECT_EQ(w.prefs().get_int("VibrationOn", -1), 0);
    // The one buzz counted here came from opening the menu. Switching off adds none, and switching
    // back on makes it two.
    EXPECT_EQ(w.device().vibrations(), 1);
    w.click("Canvas/SettingsPanel/Box/VibrationOff");
    EXPECT_TRUE(MainMenu::onVibration);
    EXPECT_FALSE(MainMenu::offVibration);
    EXPECT_EQ(w.prefs().get_int("VibrationOn", -1), 1);
    EXPECT_EQ(w.device().vibrations(), 2);
}

TEST(Vibration, StoredValuesOtherThanOneCountAsOff) {
    for (int stored : {0, 2, -1}) {
        // Starting at the splash scene leaves time to store the values before the menu is loaded
        // and reads them. A stored 2 is not zero, yet it must still count as off.
        MenuWorld w(0);
        w.prefs().set_int("VibrationOn", stored);
        w.prefs().set_int("MusicOn", stored);
        w.world.load_scene_now(1);
        w.frames(1);
        EXPECT_FALSE(MainMenu::onVibration) << stored;
        EXPECT_FALSE(w.sound(0).is_playing()) << stored;
        EXPECT_EQ(w.device().vibrations(), 0) << stored;
    }
}

TEST(Privacy, ShowsOnFirstLaunchOnlyAndRecordsConsentOnceARun) {
    const test_support::TempDir dir("mendery_menu_privacy");
    const auto file = dir / "prefs.db";
    {
        MenuWorld w(1, file);
        w.frames(1);
        EXPECT_TRUE(w.find("Canvas/PrivacyPanel").active_self());
        // The value is stored as soon as the notice shows, without waiting for Accept, so the next
        // run does not count as a first launch.
        EXPECT_EQ(w.prefs().get_int("StartPolicy", 0), 100);
        EXPECT_FALSE(w.prefs().has_key("ConsentSet"));
        // The back key is ignored while the notice shows.
        w.back_key();
        EXPECT_FALSE(w.find("Canvas/ExitPanel").active_self());
        // Leaving without accepting.
    }
    {
        MenuWorld w(1, file);
        w.frames(1);
        EXPECT_FALSE(w.find("Canvas/PrivacyPanel").active_self());
        EXPECT_EQ(w.prefs().get_int("ConsentSet", 0), 1);
        EXPECT_FALSE(game::PrivacyPolicy::isFisrtTime);

        // Later menu loads in the same run close it with a tap and write nothing.
        w.prefs().delete_key("ConsentSet");
        w.hush();
        w.world.load_scene_now(1);
        w.frames(1);
        EXPECT_FALSE(w.find("Canvas/PrivacyPanel").active_self());
        EXPECT_TRUE(w.sound(1).is_playing());
        EXPECT_FALSE(w.prefs().has_key("ConsentSet"));
    }
}

TEST(Links, RateAndWebOpenTheAddressesFromTheSettingsFile) {
    OpenMenu w;
    game::install_links_loader(w.world.assets(), MENDERY_ASSETS_DIR);
    // The expected addresses are read from the same file, so the test holds when they are edited.
    auto expected = game::AppLinks::load(std::filesystem::path(MENDERY_ASSETS_DIR) / "config/links.json");
    ASSERT_TRUE(expected);
    // The built scene has no Rate button, so the handler is called directly.
    w.menu().RateBtnClicked();
    w.click("Canvas/Policy");
    w.click("Canvas/PrivacyPanel/Box/Web");
    EXPECT_FALSE(w.find("Canvas/PrivacyPanel").active_self());
    // The count is asserted first because the next lines index into the list.
    ASSERT_EQ(w.device().urls().size(), 2u);
    EXPECT_EQ(w.device().urls()[0], expected->storeDetailsUrl + expected->applicationId);
    EXPECT_EQ(w.device().urls()[1], expected->website);
}

TEST(Links, BrokenSettingsNameTheFileAndOpenNothing) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // The rows cover a missing key, a wrong top-level type and a wrong value type. In the first,
    // the two values needed for rating are present, but the missing website still stops the link
    // from opening.
    const std::vector<Case> cases = {
        {"{\"storeDetailsUrl\": \"https://s.example/?id=\", \"applicationId\": \"a\"}", "\"website\""},
        {"[1, 2]", "not a JSON object"},
        {"{\"storeDetailsUrl\": 3, \"applicationId\": \"a\", \"website\": \"https://w.example\"}", "\"storeDetailsUrl\""},
    };
    const test_support::TempDir temp("mendery_menu_links");
    const auto& dir = temp.path();
    std::filesystem::create_directories(dir / "config");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // anything reads it. Opening it also discards the previous row's text.
        std::ofstream(dir / "config/links.json") << c.text;
        OpenMenu w;
        game::install_links_loader(w.world.assets(), dir);
        // Capture starts after the loader is installed, so the messages checked below come from
        // the button handler.
        engine::LogCapture log;
        w.menu().RateBtnClicked();
        EXPECT_TRUE(log.contains((dir / "config/links.json").string()));
        EXPECT_TRUE(log.contains(c.problem));
        EXPECT_TRUE(w.device().urls().empty());
    }
}

TEST(PlayButton, TapsThenLeavesForTheGameplaySceneThroughTheLoadingScene) {
    OpenMenu w;
    w.click("Canvas/Play");
    EXPECT_TRUE(w.sound(2).is_playing());
    EXPECT_EQ(w.scene(), "1.MainMenu");
    // 0.32 s is 19.2 frames, and until() stops at the nearest whole frame, the 19th, about 0.317 s
    // on.
    w.until(w.world.clock().real_time() + 0.32);
    EXPECT_EQ(w.scene(), "Loading");
    EXPECT_EQ(game::LoadingScene::sceneInd, 3);
    w.until(w.world.clock().real_time() + 6.1);
    EXPECT_EQ(w.scene(), "Gameplay");
}

}  // namespace
