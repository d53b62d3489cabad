#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "game/app/MainMenu.h"
#include "game/tools/BrushScript.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/colliderandcloth.h"
#include "shell_world.h"

using engine::Vec3;
using game::BrushScript;
using shell_test::ShellWorld;

namespace {

constexpr Vec3 kBrushHome{0, 6, 0};  // clear of the board

// A menu carrying the loop source, a board tagged "mask" spanning -4..4, and a cloth with a brush sound.
struct BrushScene {
    BrushScene()
        : shell([this](engine::World& w) {
              auto& menu = w.create_object("Menu");
              auto& loop = menu.add_component<engine::AudioSource>();
              loop.set_loop(true);
              menu.add_component<game::MainMenu>().loopsource = loop.ref_as<engine::AudioSource>();

              auto& board = w.create_object("Board");
              board.set_tag("mask");
              board.add_component<engine::BoxCollider2D>().size = {8, 8};
              board.add_component<game::colliderandcloth>();

              auto& cloth = w.create_object("Cloth");
              cloth.set_tag("cloth");
              cloth.set_position(kBrushHome);
              cloth.add_component<engine::SpriteRenderer>();
              cloth.add_component<engine::BoxCollider2D>().size = {0.5f, 0.5f};
              cloth.add_component<game::Itemdrag>();
              brush = &cloth.add_component<BrushScript>();
              brush->cleaningSound = std::make_shared<engine::AudioClip>("scrub", 2.0f);
          }) {
        BrushScript::soundonn = true;
    }
    ~BrushScene() { BrushScript::soundonn = true; }

    engine::AudioSource& loop() { return *game::MainMenu::instance->loopsource; }
    // Drags the held cloth in small steps, one frame each.
    void rub(Vec3 from, Vec3 to, int steps) {
        for (int i = 1; i <= steps; ++i) shell.drag(engine::lerp(from, to, static_cast<float>(i) / steps));
    }

    BrushScript* brush = nullptr;
    ShellWorld shell;
};

TEST(BrushScript, LoopsWhileMovingOnABoardAndPausesWhenStill) {
    BrushScene s;
    ASSERT_EQ(s.brush->loopSource.get(), &s.loop()) << "takes the menu's loop source on its first frame";
    engine::LogCapture log;
    s.shell.press(kBrushHome);
    s.shell.drag({0, 4.5f, 0});
    EXPECT_FALSE(s.loop().is_playing()) << "moving outside a board is silent";
    s.rub({0, 4.5f, 0}, {0, 0, 0}, 6);
    ASSERT_TRUE(s.brush->isInsideBoard);
    EXPECT_TRUE(s.loop().is_playing());
    EXPECT_EQ(s.loop().clip(), s.brush->cleaningSound);
    EXPECT_TRUE(log.contains("soundon"));

    s.shell.seconds(0.25f);  // a full 0.1 s window without moving
    EXPECT_FALSE(s.brush->isMoving);
    EXPECT_FALSE(s.loop().is_playing());

    s.shell.drag({0.5f, 0, 0});  // moving again plays it in the same frame
    EXPECT_TRUE(s.loop().is_playing());

    s.rub({0.5f, 0, 0}, {0.5f, 6, 0}, 6);  // off the board: paused at once
    EXPECT_FALSE(s.brush->isInsideBoard);
    EXPECT_FALSE(s.loop().is_playing());
    s.shell.drag({1, 6, 0});
    EXPECT_FALSE(s.loop().is_playing());
}

TEST(BrushScript, HeightLowersAndRaisesTheLoop) {
    BrushScene s;
    s.shell.press(kBrushHome);
    s.rub(kBrushHome, {0, 1, 0}, 4);
    s.rub({0, 1, 0}, {2, 1, 0}, 36);  // 0.6 s above the threshold
    EXPECT_NEAR(s.loop().volume(), 0.5f, 1e-3f);
    s.rub({2, 1, 0}, {2, -3, 0}, 6);
    s.rub({2, -3, 0}, {-2, -3, 0}, 36);  // 0.6 s below it
    EXPECT_NEAR(s.loop().volume(), 1.0f, 1e-3f);
}

TEST(BrushScript, StartingLowLeavesTheVolumeAlone) {
    BrushScene s;
    s.shell.press(kBrushHome);
    s.rub(kBrushHome, {-6, 6, 0}, 4);  // round the board's side, entering low
    s.rub({-6, 6, 0}, {-6, -3, 0}, 6);
    s.rub({-6, -3, 0}, {3, -3, 0}, 40);
    EXPECT_TRUE(s.loop().is_playing());
    EXPECT_FLOAT_EQ(s.loop().volume(), 1.0f);
}

TEST(BrushScript, SoundSwitches) {
    {
        BrushScene s;  // the game's sound switched off: the menu's source is muted, the loop plays muted
        s.loop().set_mute(true);
        s.shell.press(kBrushHome);
        s.rub(kBrushHome, {1, 0, 0}, 6);
        EXPECT_TRUE(s.loop().is_playing());
        EXPECT_TRUE(s.loop().mute());
    }
    {
        BrushScene s;
        BrushScript::soundonn = false;  // loop sound not allowed: never starts
        s.shell.press(kBrushHome);
        s.rub(kBrushHome, {1, 0, 0}, 6);
        EXPECT_FALSE(s.loop().is_playing());
        s.brush->ToggleSoundLoop();
        EXPECT_TRUE(BrushScript::soundonn);
        EXPECT_TRUE(s.loop().mute());
    }
}

TEST(BrushScript, StopLoopingSoundFadesThenClearsTheClip) {
    BrushScene s;
    s.brush->posYSoundThreshold = 10;  // no height routine of its own in the way
    s.shell.press(kBrushHome);
    s.rub(kBrushHome, {0, 0, 0}, 6);
    ASSERT_TRUE(s.loop().is_playing());
    s.brush->start_routine("StopLoopingSound");
    s.shell.seconds(0.1f);  // steps of 0.02 s take two frames each
    EXPECT_LT(s.loop().volume(), 0.9f);
    EXPECT_GT(s.loop().volume(), 0.1f);
    s.shell.seconds(0.3f);
    EXPECT_FALSE(s.loop().is_playing());
    EXPECT_EQ(s.loop().clip(), nullptr);
    EXPECT_FLOAT_EQ(s.loop().volume(), 1.0f);
}

TEST(colliderandcloth, EveryClothContactPlaysClean) {
    BrushScene s;
    engine::LogCapture log;
    s.shell.press(kBrushHome);
    for (int pass = 0; pass < 2; ++pass) {
        s.rub(kBrushHome, {0, 2, 0}, 4);
        s.rub({0, 2, 0}, kBrushHome, 4);
    }
    EXPECT_EQ(log.count("Okclean"), 2);
    EXPECT_TRUE(s.shell.sound("clean").is_playing());

    // Anything but a cloth is ignored.
    s.shell.hush();
    s.brush->object().set_tag("brush");
    s.rub(kBrushHome, {0, 2, 0}, 4);
    EXPECT_EQ(log.count("Okclean"), 2);
    EXPECT_FALSE(s.shell.sound("clean").is_playing());
}

}  // namespace

namespace {

// A level opened without any menu having started (a test scene, a broken boot) must not crash the brush.
TEST(BrushScript, WithoutAMenuKeepsItsOwnSourceAndSaysSo) {
    engine::LogCapture log;
    BrushScript* brush = nullptr;
    ShellWorld shell([&](engine::World& w) {
        auto& o = w.create_object("Brush");
        auto& own = o.add_component<engine::AudioSource>();
        brush = &o.add_component<BrushScript>();
        brush->loopSource = own.ref_as<engine::AudioSource>();
    });
    ASSERT_NE(brush->loopSource.get(), nullptr);
    EXPECT_EQ(&brush->loopSource->object(), &brush->object());
    bool named = false;
    for (const auto& l : log.lines())
        named |= l.level == engine::LogLevel::Error && l.text.find("Brush") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace

namespace {

TEST(BrushScript, MenuStartingInTheSameFrameStillLendsItsSource) {
    BrushScript* brush = nullptr;
    engine::AudioSource* menu_loop = nullptr;
    ShellWorld shell([&](engine::World& w) {
        brush = &w.create_object("Brush").add_component<BrushScript>();  // starts before the menu
        auto& menu = w.create_object("Menu");
        menu_loop = &menu.add_component<engine::AudioSource>();
        menu.add_component<game::MainMenu>().loopsource = menu_loop->ref_as<engine::AudioSource>();
    });
    EXPECT_EQ(brush->loopSource.get(), menu_loop);
}

}  // namespace

namespace {

// A cloth let go over a board switches its collider off on the way home, and the engine raises no exit for a
// contact that ends that way; the brush must still count as off the board, or the loop plays wherever the
// cloth is moved next.
TEST(BrushScript, LettingGoOverABoardLeavesIt) {
    for (bool translate : {true, false}) {
        SCOPED_TRACE(translate);
        BrushScene s;
        s.brush->object().get_component<game::Itemdrag>()->isTranslate = translate;
        s.shell.press(kBrushHome);
        s.rub(kBrushHome, {0, 0, 0}, 6);
        ASSERT_TRUE(s.loop().is_playing());
        s.shell.release();  // over the board
        s.shell.frames(2);
        EXPECT_FALSE(s.brush->isInsideBoard);
        EXPECT_FALSE(s.loop().is_playing()) << "still looping after the cloth was let go";
        s.shell.seconds(1);

        // Picked up again at home and moved beside the board: silent.
        s.shell.press(kBrushHome);
        s.rub(kBrushHome, {6, 6, 0}, 6);
        EXPECT_FALSE(s.loop().is_playing()) << "the loop plays off the board";

        // And back on the board it plays again.
        s.rub({6, 6, 0}, {0, 0, 0}, 6);
        EXPECT_TRUE(s.brush->isInsideBoard);
        EXPECT_TRUE(s.loop().is_playing());
    }
}

}  // namespace
