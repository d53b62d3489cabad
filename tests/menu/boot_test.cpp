/*
 * Steps a simulated game through its splash, loading and menu scenes and checks when each one
 * hands over to the next and what its bar, label and pictures show meanwhile. A MenuWorld starts
 * at a build-list index, where 0 is the splash, 1 the menu and 2 the timed loading scene, and
 * moves on only when a test calls frames or until. The destination of a load travels in static
 * fields, LoadingScene::sceneInd and LoadingScreen::_sceneIndex, so it has to be set before the
 * loading scene reads it. The last test leaves the menu aside and sizes a camera in a bare engine
 * world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/app/LoadScene.h"
#include "game/app/LoadingScene.h"
#include "game/app/LoadingScreen.h"
#include "game/app/UPixelPerfectCamera.h"
#include "menu_world.h"

namespace {

using namespace menu_test;

TEST(Splash, OpensTheMenuSixSecondsAfterItsFirstFrame) {
    MenuWorld w(0);
    // The switch is bracketed between 5.95 and 6.05 seconds, which leaves a few frames of slack on
    // either side.
    w.until(5.95);
    EXPECT_EQ(w.scene(), "Splash");
    w.until(6.05);
    EXPECT_EQ(w.scene(), "1.MainMenu");
    // The sound manager came along from the splash scene; the menu's own copy went away.
    EXPECT_EQ(w.world.find_components<game::AudioManager>().size(), 1u);
}

TEST(LoadingScene, HalfFullAtThreeSecondsThenLoadsItsTargetAfterSixPointZeroTwo) {
    struct Case {
        int sceneInd;
        std::string expected;
    };
    // Index 0 left alone sends the player back to the splash screen.
    for (const Case& c : std::vector<Case>{{3, "Gameplay"}, {1, "1.MainMenu"}, {0, "Splash"}}) {
        SCOPED_TRACE(c.expected);
        MenuWorld w(2);
        // Set after the world is built and before its first frame, so the choice is in place when
        // the bar starts.
        game::LoadingScene::sceneInd = c.sceneInd;
        w.frames(1);  // first frame: the bar starts
        // Later times count from here rather than from zero, because the bar starts in the frame
        // just run.
        const double t0 = w.world.clock().time();
        auto* fill = w.get<game::LoadingScene>("Loading").fillBar.get();
        ASSERT_NE(fill, nullptr);
        EXPECT_LT(fill->fill_amount(), 0.01f);  // reset to 0, one frame into the first stage
        w.until(t0 + 3.0);
        EXPECT_NEAR(fill->fill_amount(), 0.5f, 0.01f);
        // Six seconds in, the scene must still be waiting, and 0.05 s later it must be gone. This
        // pins the switch to a narrow window just after the bar's six seconds.
        w.until(t0 + 6.0);
        EXPECT_EQ(w.scene(), "Loading");
        w.until(t0 + 6.0 + 0.05);
        EXPECT_EQ(w.scene(), c.expected);
    }
}

TEST(LoadingScene, ShowsTheNetworkPictureForReachability) {
    for (bool network : {true, false}) {
        MenuWorld w(2, {}, network);
        w.frames(1);
        EXPECT_EQ(w.find("Canvas/NetOn").active_self(), network);
        // Both pictures are checked, so showing the two together or neither of them fails as well.
        EXPECT_EQ(w.find("Canvas/NetOff").active_self(), !network);
    }
}

TEST(LoadingScreen, SceneNameTableFallsBackToTheMenu) {
    // Rows 2 to 7 have scenes of their own. The values -1 and 8 probe just outside them, and 0 and
    // 1 share the menu's name.
    const std::vector<std::pair<int, std::string>> table = {
        {-1, "1.MainMenu"},    {0, "1.MainMenu"},     {1, "1.MainMenu"},     {2, "2.Selection"},
        {3, "3.PoolParty"},    {4, "4.DinnerTime"},   {5, "5.MusicalNight"}, {6, "6.DressupScene"},
        {7, "7.PartyTruck"},   {8, "1.MainMenu"},
    };
    for (const auto& [index, name] : table) EXPECT_EQ(game::LoadingScreen::scene_name(index), name) << index;
}

TEST(LoadingScreen, LabelShowsTruncatedPercentOrTheAdNotice) {
    EXPECT_EQ(game::LoadingScreen::percent_label(0.5f), "Loading...  50 % ");
    // 0.999 is 99.9 percent and must be cut to 99, not rounded to 100, so the label does not claim
    // a full bar too early.
    EXPECT_EQ(game::LoadingScreen::percent_label(0.999f), "Loading...  99 % ");
    EXPECT_EQ(game::LoadingScreen::percent_label(0.0f), "Loading...  0 % ");

    struct Case {
        int showing;  // 1 = first enabling in the run
        bool network;
        bool ad_label;
    };
    // The ad notice needs both an even showing and a network: showing 2 online has it, showing 2
    // offline and showing 3 online do not.
    for (const Case& c : std::vector<Case>{{1, true, false}, {2, true, true}, {2, false, false}, {3, true, false},
                                           {4, true, true}}) {
        SCOPED_TRACE("showing " + std::to_string(c.showing) + (c.network ? " online" : " offline"));
        MenuWorld w(1, {}, c.network);
        // Uses up the earlier showings. For showing 4 this loop loads the screen three times and
        // the load after it is the fourth.
        for (int i = 1; i < c.showing; ++i) {
            w.world.load_scene("0.LoadingScene");
            w.frames(2);
        }
        w.world.load_scene("0.LoadingScene");
        w.frames(2);
        auto& screen = w.get<game::LoadingScreen>("LoadingScreen");
        auto& label = *screen.loadingText;
        EXPECT_EQ(game::LoadingScreen::ad_counter(), c.showing);
        // Gives the bar time to leave zero, so the label is compared with a moving value and not
        // with its starting text.
        w.frames(30);
        if (c.ad_label) {
            EXPECT_EQ(label.text(), "Loading Ad");
        } else {
            EXPECT_EQ(label.text(), game::LoadingScreen::percent_label(screen.fillBar->fill_amount()));
            EXPECT_GT(screen.fillBar->fill_amount(), 0.0f);
        }
    }
}

TEST(LoadingScreen, EachShowingOfTheSameScreenDecidesItsAdNoticeAgain) {
    MenuWorld w(1);
    w.world.load_scene("0.LoadingScene");
    w.frames(2);
    GameObject& screen_obj = w.find("LoadingScreen");
    auto& screen = w.get<game::LoadingScreen>("LoadingScreen");
    // Showings 1, 2, 3, 4 of one screen object: only the even ones announce an ad.
    for (bool expected : {false, true, false, true}) {
        SCOPED_TRACE("showing " + std::to_string(game::LoadingScreen::ad_counter()));
        EXPECT_EQ(screen.show_ad(), expected);
        // Switching the object off and on again counts as a new showing. The object is not
        // destroyed, so the references taken above stay valid.
        screen_obj.set_active(false);
        w.frames(1);
        screen_obj.set_active(true);
        w.frames(1);
    }
}

TEST(LoadingScreen, FullBarShowsTheNextButtonWhichOpensTheNamedScene) {
    for (bool second : {false, true}) {
        MenuWorld w(1);
        // The second round spends showing 1 here, so the showing under test is number 2, which
        // announces an ad.
        if (second) {
            w.world.load_scene("0.LoadingScene");
            w.frames(2);
        }
        game::LoadingScreen::_sceneIndex = 5;
        // Capturing starts after the warm-up showing, so only lines from the showing under test
        // are counted.
        engine::LogCapture log;
        w.world.load_scene("0.LoadingScene");
        w.frames(2);
        EXPECT_FALSE(w.find("Canvas/Next").active_self());
        // Converts the fill time to frames at 60 a second, with two spare for rounding: a fill of
        // 5 seconds would run 302 frames.
        w.frames(static_cast<int>(game::LoadingScreen::kFillSeconds * 60) + 2);
        EXPECT_TRUE(w.find("Canvas/Next").active_self());
        EXPECT_FALSE(w.find("Canvas/Label").active_self());
        EXPECT_FALSE(w.find("Canvas/BarBack").active_self());
        // The announced ad is only written to the log; none is requested here.
        EXPECT_EQ(log.count("Interstitial"), second ? 1 : 0);

        w.click("Canvas/Next");
        EXPECT_EQ(game::LoadScene::_sceneName, "5.MusicalNight");
        EXPECT_EQ(w.scene(), "5.MusicalNight");
    }
}

TEST(LoadScene, EmptyNameStaysAndActivateOpensTheLoadingScreen) {
    MenuWorld w(1);
    auto& ls = w.world.create_object("Loader").add_component<game::LoadScene>();
    w.frames(1);
    ls.LoadNewScene("");
    w.frames(1);
    EXPECT_EQ(w.scene(), "1.MainMenu");

    ls.call("LoadingScreenActivate", 1);
    w.frames(1);
    EXPECT_EQ(game::LoadingScreen::_sceneIndex, 1);
    EXPECT_EQ(w.scene(), "0.LoadingScene");
    // Index 1 is the default row: the menu, not a scene called "1".
    EXPECT_EQ(game::LoadingScreen::scene_name(game::LoadingScreen::_sceneIndex), "1.MainMenu");
}

TEST(UPixelPerfectCamera, SizesTheCameraFromTheScreenHeight) {
    struct Case {
        int height;
        float pixels_to_units;
        float size;
    };
    // The expected size is half the screen height in world units: 1920 / 100 / 2 = 9.6, and
    // halving the pixels per unit doubles it, as 1080 / 50 / 2 = 10.8.
    for (const Case& c : std::vector<Case>{{1920, 100, 9.6f}, {1080, 100, 5.4f}, {1080, 50, 10.8f}}) {
        engine::World w;
        // The height must be set before the scene loads, since no frame is run between loading and
        // the check.
        w.screen().height = c.height;
        w.set_build_list({scene_def("Cam", [&c](engine::World& world) {
            auto& o = world.create_object("Camera");
            o.add_component<engine::Camera>();
            o.add_component<game::UPixelPerfectCamera>().pixelsToUnits = c.pixels_to_units;
        })});
        w.load_scene_now(0);
        EXPECT_FLOAT_EQ(w.find("Camera")->get_component<engine::Camera>()->orthographic_size(), c.size);
    }
}

}  // namespace
