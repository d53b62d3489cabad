/*
 * Drives the sound manager through scene loads and checks which of its audio sources play. A scene
 * adds the manager and fills its table, and during the load each row gets a source. Play and Stop
 * then act on the first row with a matching name. The manager is reached through a shared instance
 * that survives scene changes, so a scene must be loaded before it is used. Row 0 is the music:
 * KillAllSounds spares it and BgController switches it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/app/AudioManager.h"
#include "shell_world.h"

using engine::AudioClip;
using engine::World;
using game::AudioManager;
using game::Sound;

namespace {

// A plain aggregate, so that a row such as {"tap", 0.2f} can leave out trailing fields and get the
// defaults.
struct Row {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    bool play_on_awake = false;
};

// Leaves the source unset, because the manager creates it during the load.
Sound make_sound(const Row& r) {
    Sound s;
    s.name = r.name;
    s.clip = std::make_shared<AudioClip>(r.name, r.length);
    s.volum = 0.8f;
    s.loop = r.loop;
    s.playOnAwake = r.play_on_awake;
    return s;
}

// A scene holding just the sound manager with the given table.
engine::SceneDef manager_scene(std::string name, std::vector<Row> rows) {
    // The rows are captured by value: the callback runs when the scene loads, after the parameter
    // is gone, and again on each later load.
    return shell_test::code_scene(std::move(name), [rows](World& w) {
        auto& am = w.create_object("AudioManager").add_component<AudioManager>();
        // Rows arrive after add_component has returned, so the manager can turn them into sources
        // only later in the load.
        for (const Row& r : rows) am.sounds.push_back(make_sound(r));
    });
}

// Tests address these rows by index, so their order matters. The name tap appears at 1 and 3 to
// test duplicates, and only row 0 plays on creation.
const std::vector<Row> kTable = {
    {"music", 30, true, true}, {"tap", 0.2f}, {"clean", 0.5f}, {"tap", 0.3f}, {"loop", 2, true},
};

class SoundTable : public ::testing::Test {
protected:
    void SetUp() override {
        world.set_build_list({manager_scene("Boot", kTable)});
        world.load_scene_now(0);
        world.step();
        am = AudioManager::instance.get();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use am without
        // a null check.
        ASSERT_NE(am, nullptr);
    }
    // Throws for a row outside the table. The source must already exist, which holds once SetUp
    // has loaded the scene.
    engine::AudioSource& src(std::size_t row) { return *am->sounds.at(row).source; }

    World world;
    AudioManager* am = nullptr;
};

TEST_F(SoundTable, EachRowGetsItsOwnSourceOnTheManager) {
    ASSERT_EQ(am->sounds.size(), kTable.size());
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        SCOPED_TRACE(i);
        auto* s = am->sounds[i].source.get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(&s->object(), &am->object());
        EXPECT_EQ(s->clip(), am->sounds[i].clip);
        EXPECT_FLOAT_EQ(s->volume(), 0.8f);
        EXPECT_EQ(s->loop(), kTable[i].loop);
    }
    EXPECT_TRUE(src(0).is_playing()) << "play-on-creation row starts at once";
    EXPECT_FALSE(src(1).is_playing());
}

TEST_F(SoundTable, DuplicateNamesFirstRowWins) {
    am->Play("tap");
    EXPECT_TRUE(src(1).is_playing());
    EXPECT_FALSE(src(3).is_playing());
    // Started on the source itself, because Play by name would reach row 1 again.
    src(3).play();
    am->Stop("tap");
    EXPECT_FALSE(src(1).is_playing());
    EXPECT_TRUE(src(3).is_playing()) << "Stop acts on the first row only";
}

TEST_F(SoundTable, PlayRestartsAPlayingSound) {
    am->Play("loop");
    // Half a second is well short of the 2 s clip, so a time near zero afterwards comes from a
    // restart and not from looping.
    for (int i = 0; i < 30; ++i) world.step();
    EXPECT_GT(src(4).time(), 0.4f);
    am->Play("loop");
    EXPECT_LT(src(4).time(), 0.01f);
}

TEST_F(SoundTable, MissingNameLogsAndCarriesOn) {
    engine::LogCapture log;
    am->Play("Tap");  // names are case-sensitive
    am->Stop("nothing");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "Sound Tap not found");
    EXPECT_EQ(log.lines()[1].text, "Sound nothing not found");
    EXPECT_FALSE(src(1).is_playing());
}

TEST_F(SoundTable, MuteStopsNewPlaysOnly) {
    am->Play("clean");
    am->isSoundMute = true;
    am->Play("loop");
    EXPECT_FALSE(src(4).is_playing());
    EXPECT_TRUE(src(2).is_playing()) << "muting leaves a playing sound alone";
    am->isSoundMute = false;
    // The step gives a postponed start the chance to show itself.
    world.step();
    EXPECT_FALSE(src(4).is_playing()) << "un-muting does not start what was asked for while muted";
    am->isSoundMute = true;
    am->Stop("clean");  // Stop ignores the mute
    EXPECT_FALSE(src(2).is_playing());
}

TEST_F(SoundTable, KillAllSoundsSparesTheMusic) {
    for (auto* n : {"tap", "clean", "loop"}) am->Play(n);
    am->KillAllSounds();
    EXPECT_TRUE(src(0).is_playing());
    // Starts at 1 to leave out the music, and includes row 3, which was never played.
    for (std::size_t i = 1; i < kTable.size(); ++i) EXPECT_FALSE(src(i).is_playing()) << i;
}

TEST_F(SoundTable, BgControllerIgnoresMute) {
    am->isSoundMute = true;
    am->BgController(false);
    EXPECT_FALSE(src(0).is_playing());
    am->BgController(true);
    EXPECT_TRUE(src(0).is_playing());
}

TEST_F(SoundTable, VibrateFollowsItsGate) {
    // The test sets no device, so the cast relies on a new world having a RecordingDevice.
    // static_cast does not check this at run time.
    auto& dev = static_cast<engine::RecordingDevice&>(world.device());
    am->Vibrate();
    am->canVibrate = false;
    am->Vibrate();
    EXPECT_EQ(dev.vibrations(), 1);
}

TEST(SoundTableSingle, KillAllSoundsWithOnlyTheMusicStopsNothing) {
    World world;
    world.set_build_list({manager_scene("Boot", {{"music", 30, true, true}})});
    world.load_scene_now(0);
    // With a single row there is nothing after the music to stop. No step is needed, as the
    // sources exist once the load returns.
    AudioManager::instance->KillAllSounds();
    EXPECT_TRUE(AudioManager::instance->sounds[0].source->is_playing());
}

// Every scene brings its own manager; the one from the first scene lives on and the music runs on.
TEST(SoundTableSingle, ReloadKeepsFirstManagerAndMusic) {
    World world;
    world.set_build_list({manager_scene("Menu", kTable), manager_scene("Game", {{"other", 30, true, true}})});
    world.load_scene_now(0);
    AudioManager* first = AudioManager::instance.get();
    for (int i = 0; i < 60; ++i) world.step();
    auto& music = *first->sounds[0].source;
    const float before = music.time();
    // 60 frames are about one second, far enough from zero for a restart to show below.
    ASSERT_GT(before, 0.9f);

    // Goes to the second scene, back to the first, whose callback then builds its manager again,
    // and on to the second once more.
    for (int scene : {1, 0, 1}) {
        world.load_scene(scene);
        world.step();  // the load happens at the end of this frame
        world.step();  // the duplicate's object goes at the end of this one
        EXPECT_EQ(AudioManager::instance.get(), first);
        EXPECT_EQ(world.find_components<AudioManager>().size(), 1u);
    }
    EXPECT_TRUE(music.is_playing());
    // The few frames since then stay far below the 30 s length, so the time cannot have wrapped
    // around.
    EXPECT_GT(music.time(), before) << "the music was restarted";
    // The duplicate made no sources and started nothing.
    EXPECT_EQ(world.find_components<engine::AudioSource>().size(), kTable.size());
}

}  // namespace

namespace {

TEST(SoundTableSingle, RowWithoutClipIsNamedAndStaysSilent) {
    // Capture has to begin before the load, because the message about the row is logged there.
    engine::LogCapture log;
    World world;
    // The scene is written out here because make_sound gives each row a clip.
    world.set_build_list({shell_test::code_scene("Boot", [](World& w) {
                               auto& am = w.create_object("AudioManager").add_component<AudioManager>();
                               am.sounds.push_back(make_sound({"music", 30, true, true}));
                               // Only the name is set, so the clip stays null. The row goes second
                               // to keep the music in row 0.
                               Sound broken;
                               broken.name = "stars";
                               am.sounds.push_back(broken);
                           })});
    world.load_scene_now(0);
    EXPECT_TRUE(log.contains("stars"));
    AudioManager::instance->Play("stars");
    // The source is dereferenced, so a row without a clip must still get one; it just never
    // starts.
    EXPECT_FALSE(AudioManager::instance->sounds[1].source->is_playing());
}

}  // namespace
