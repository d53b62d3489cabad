/*
 * Checks AudioSource and the world's audio settings against a SilentBackend, which keeps time and
 * volumes that the tests can read back. AudioWorld sets up one source with a clip of known length,
 * and stepping the world moves playback on by a quarter second per frame. The tests then compare
 * the play position, the playing flag and the volume that reached the backend. Tests on scene
 * loading or a missing clip build their own World instead.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/silent_backend.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

constexpr double kQuarter = 0.25;

// The member order matters: each initializer uses a member declared above it, so the world must
// come first. The reference cast throws std::bad_cast if the world runs on another backend.
struct AudioWorld {
    World w;
    GameObject& speaker = w.create_object("Speaker");
    AudioSource& src = speaker.add_component<AudioSource>();
    SilentBackend& backend = dynamic_cast<SilentBackend&>(w.audio().backend());

    explicit AudioWorld(float clip_seconds = 1.0f, bool loop = false) {
        src.set_clip(std::make_shared<AudioClip>("tap", clip_seconds));
        src.set_loop(loop);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.step(kQuarter);
    }
};

TEST(Audio, OneShotPlaysForTheClipsLengthAndPlayRestarts) {
    AudioWorld a(1.0f);
    EXPECT_FALSE(a.src.is_playing());
    a.src.play();
    EXPECT_TRUE(a.src.is_playing());
    a.step(3);
    EXPECT_TRUE(a.src.is_playing());
    EXPECT_NEAR(a.src.time(), 0.75f, 1e-5f);

    a.src.play();  // from the start again
    EXPECT_NEAR(a.src.time(), 0.0f, 1e-5f);
    a.step(3);
    // Only 0.75 s since the restart; had play gone on from the old position, 1.5 s would have
    // passed and the 1 s clip would be over.
    EXPECT_TRUE(a.src.is_playing());
    a.step();
    EXPECT_FALSE(a.src.is_playing()) << "the clip ran out";

    a.src.play();
    a.step();
    a.src.stop();
    EXPECT_FALSE(a.src.is_playing());
    EXPECT_NEAR(a.src.time(), 0.0f, 1e-5f);
    a.src.unpause();
    EXPECT_FALSE(a.src.is_playing()) << "unpause does not start a stopped source";
}

TEST(Audio, LoopKeepsPlayingAndWraps) {
    AudioWorld a(1.0f, true);
    a.src.play();
    a.step(9);
    EXPECT_TRUE(a.src.is_playing());
    // Nine frames are 2.25 s, so two full passes are done and the third stands at 0.25 s; three
    // more frames finish it.
    EXPECT_NEAR(a.src.time(), 0.25f, 1e-5f);
    a.src.set_loop(false);  // reaches the playing voice: this pass is the last
    a.step(3);
    EXPECT_FALSE(a.src.is_playing());
}

TEST(Audio, PauseHoldsTheTimeAndUnpauseGoesOn) {
    AudioWorld a(1.0f);
    a.src.play();
    a.step(2);
    a.src.pause();
    EXPECT_FALSE(a.src.is_playing());
    // The pause lasts 2 s, longer than the whole clip, so any time counted while paused would show
    // as a finished clip.
    a.step(8);
    a.src.unpause();
    EXPECT_TRUE(a.src.is_playing());
    EXPECT_NEAR(a.src.time(), 0.5f, 1e-5f);
    a.step(2);
    EXPECT_FALSE(a.src.is_playing());
}

TEST(Audio, MuteSilencesWithoutStoppingAndVolumeIsClamped) {
    AudioWorld a(1.0f);
    a.src.set_volume(0.6f);
    a.src.play();
    EXPECT_FLOAT_EQ(a.backend.volume(a.src.voice()), 0.6f);
    a.src.set_mute(true);
    EXPECT_FLOAT_EQ(a.backend.volume(a.src.voice()), 0.0f);
    EXPECT_TRUE(a.src.is_playing());
    // The source keeps its volume apart from the mute: 3 is clamped to 1 and stored while the
    // backend stays at 0, and unmuting brings out 1, not the earlier 0.6.
    a.src.set_volume(3.0f);
    EXPECT_FLOAT_EQ(a.src.volume(), 1.0f);
    EXPECT_FLOAT_EQ(a.backend.volume(a.src.voice()), 0.0f) << "still muted";
    a.src.set_mute(false);
    EXPECT_FLOAT_EQ(a.backend.volume(a.src.voice()), 1.0f);
}

TEST(Audio, ListenerPauseFreezesEverySourceAndVolumeReachesTheBackend) {
    AudioWorld a(1.0f);
    auto& other = a.w.create_object("Other").add_component<AudioSource>();
    other.set_clip(std::make_shared<AudioClip>("music", 10.0f));
    a.src.play();
    other.play();
    a.step();

    a.w.audio().set_paused(true);
    a.step(10);
    // Pausing the listener leaves is_playing true, whereas pausing the source itself turns it
    // false.
    EXPECT_TRUE(a.src.is_playing()) << "held, not stopped";
    EXPECT_NEAR(a.src.time(), 0.25f, 1e-5f);
    EXPECT_NEAR(other.time(), 0.25f, 1e-5f);
    a.w.audio().set_paused(false);
    a.step(3);
    EXPECT_FALSE(a.src.is_playing());
    EXPECT_NEAR(other.time(), 1.0f, 1e-5f);

    a.w.audio().set_volume(1.5f);
    EXPECT_FLOAT_EQ(a.w.audio().volume(), 1.0f);
    a.w.audio().set_volume(0.25f);
    EXPECT_FLOAT_EQ(a.backend.master_volume(), 0.25f);
}

TEST(Audio, RunsOnRealTimeWhileTheGameClockIsStopped) {
    AudioWorld a(1.0f);
    a.w.set_time_scale(0);
    a.src.play();
    a.step(2);
    // Two frames are 0.5 s of real time even though the game clock advanced by none.
    EXPECT_NEAR(a.src.time(), 0.5f, 1e-5f);
}

TEST(Audio, PlayOnAwakeStartsOnEnableDisablingStopsDestroyingUnregisters) {
    World w;
    auto& o = w.create_object("Music");
    w.begin_construction();  // as a scene load: fields first, then awake
    auto& src = o.add_component<AudioSource>();
    src.set_clip(std::make_shared<AudioClip>("music", 5.0f));
    // The flag is read when the source is enabled, so it and the clip must be set before
    // end_construction.
    src.play_on_awake = true;
    w.end_construction();
    EXPECT_TRUE(src.is_playing());
    EXPECT_EQ(w.audio().sources().size(), 1u);

    o.set_active(false);
    EXPECT_FALSE(src.is_playing());
    {
        LogCapture log;
        src.play();
        EXPECT_FALSE(src.is_playing());
        EXPECT_TRUE(log.contains("Can not play a disabled audio source"));
    }
    o.set_active(true);
    EXPECT_TRUE(src.is_playing()) << "play on awake again";

    w.destroy(o);
    // The check comes after a full step, by which time the destroyed source has left the audio
    // list.
    w.step();
    EXPECT_TRUE(w.audio().sources().empty());
}

TEST(Audio, SourceWithoutClipDoesNothing) {
    World w;
    auto& src = w.create_object("Empty").add_component<AudioSource>();
    src.play();
    EXPECT_FALSE(src.is_playing());
}

}  // namespace
