// SDL events into engine input (y flipped, fingers as small ids), the SDL device's records, and the mixer
// backend on SDL's dummy sound driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine_types.h"
#include "engine/input/input.h"
#include "platform/sdl/display.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/mixer_backend.h"
#include "platform/sdl/sdl_device.h"
#include "platform_test_util.h"

namespace {

// Hand-built SDL events go through an event pump into an engine input that belongs to the fixture,
// and the tests read positions and touches back from that input. No SDL queue is involved, so each
// event counts as soon as it is handled, and a frame passes when the test ends one. The device
// test needs no window: it calls the device and then reads its records and the log. The mixer test
// opens SDL audio itself, and everything that uses the sound has to be gone before it closes the
// audio again.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Members are built in the order they are declared, and that order matters: the harness brings SDL
// up, the display is made on it, and the pump takes the display by reference.
class EventPumpTest : public ::testing::Test {
protected:
    EventPumpTest() : display(platform::Display::offscreen()), pump(*display, {}) {}
    void frame() {
        input.end_frame();
    }
    // Runs while the fixture is still being constructed, as the initialiser of h, so it must not
    // touch the other members. The build list is left out because no test here loads a scene.
    platform::HarnessOptions no_list() {
        platform::HarnessOptions o;
        o.install_build_list = false;
        return o;
    }
    platform::Harness h{no_list()};  // SDL up
    std::unique_ptr<platform::Display> display;
    platform::EventPump pump;
    engine::Input input;
};

// SDL counts y from the top and the engine from the bottom of a 1080 high screen, so y 100 becomes
// 1080 - 100 = 980.
TEST_F(EventPumpTest, MouseIsThePointerWithYUp) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 300;
    e.button.y = 100;
    pump.handle(e, input);
    EXPECT_EQ(input.pointer_position(), (engine::Vec2{300, 980}));
    EXPECT_TRUE(input.pointer_went_down());

    // Mouse events SDL makes up from touches are not a second pointer.
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID;
    e.motion.x = 10;
    e.motion.y = 10;
    pump.handle(e, input);
    EXPECT_EQ(input.pointer_position(), (engine::Vec2{300, 980}));
}

TEST_F(EventPumpTest, FingersBecomeTouchesWithSmallIds) {
    // SDL gives finger positions as fractions of the window: 0.5 of 1920 is 960, and 0.25 from the
    // top is 0.75 * 1080 = 810 from the bottom.
    pump.handle(finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f), input);
    pump.handle(finger(SDL_FINGERDOWN, 7002, 0.1f, 0.9f), input);
    ASSERT_EQ(input.touch_count(), 2);
    EXPECT_EQ(input.touch(0).finger_id, 0);
    EXPECT_EQ(input.touch(1).finger_id, 1);
    EXPECT_EQ(input.touch(0).position, (engine::Vec2{960, 810}));
    // 0.1 and 0.9 have no exact float value, hence the tolerance; 0.5 and 0.25 above are exact and
    // can be compared directly.
    EXPECT_NEAR(input.touch(1).position.x, 192, 1e-3);
    EXPECT_NEAR(input.touch(1).position.y, 108, 1e-3);

    pump.handle(finger(SDL_FINGERUP, 7001, 0.5f, 0.25f), input);
    frame();
    frame();
    // The lowest free id goes to the next finger.
    pump.handle(finger(SDL_FINGERDOWN, 7003, 0.5f, 0.5f), input);
    frame();
    ASSERT_EQ(input.touch_count(), 2);
    EXPECT_NE(input.find_touch(0), nullptr);
    EXPECT_EQ(input.find_touch(0)->position, (engine::Vec2{960, 540}));
}

TEST_F(EventPumpTest, WithMultiTouchOffOnlyTheFirstFingerCounts) {
    bool multi = false;
    // The callback captures multi by reference, so flipping the variable later changes the answer
    // for this same pump.
    platform::EventPump single(*display, {nullptr, nullptr, [&] { return multi; }, nullptr, nullptr});
    single.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), input);
    single.handle(finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f), input);
    single.handle(finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f), input);
    EXPECT_EQ(input.touch_count(), 1);
    // The ignored finger lifts first, while the counted one is still down. The count of 2 at the
    // end also shows that neither of these fingers lingers in the list.
    single.handle(finger(SDL_FINGERUP, 2, 0.2f, 0.2f), input);
    single.handle(finger(SDL_FINGERUP, 1, 0.5f, 0.5f), input);
    frame();
    multi = true;
    single.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), input);
    single.handle(finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f), input);
    frame();
    EXPECT_EQ(input.touch_count(), 2);
}

TEST(SdlDevice, HeadlessRecordsAndLogsInsteadOfActing) {
    platform::SdlDevice device(false, false);
    engine::LogCapture log;
    device.vibrate();
    device.open_url("https://example.com/privacy");
    device.open_url("file:///etc/passwd");
    EXPECT_EQ(device.vibrations(), 1);
    EXPECT_TRUE(log.contains("Vibrate"));
    // The file URL is missing from the record: it was refused, while the https one was kept.
    EXPECT_EQ(device.urls(), (std::vector<std::string>{"https://example.com/privacy"}));
    EXPECT_FALSE(device.network_reachable());
}

TEST(MixerBackend, VoicesPlayPauseAndStopOnTheDummyDriver) {
    // Has to come before the audio subsystem starts, since SDL picks its driver then. The last
    // argument overwrites a value already in the environment.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    {
        // One second of silence-free square wave, made here.
        std::vector<Sint16> samples(44100 * 2);
        // The sign flips every 100 samples, which is 50 stereo frames, so a full wave takes 100
        // frames: 441 Hz at 44100 frames a second.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = ((i / 100) % 2) ? 3000 : -3000;
        // The chunk points into samples without copying them, so the vector must outlive it; being
        // declared first, it is destroyed last. The length is in bytes, two per sample.
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), static_cast<Uint32>(samples.size() * 2));
        ASSERT_TRUE(chunk);
        engine::AudioClip clip("square", 1.0f);
        clip.backend_data = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });

        platform::MixerBackend mixer;
        mixer.play(1, clip, 0.5f, true);
        mixer.play(2, clip, 1.0f, false);
        EXPECT_TRUE(mixer.is_playing(1));
        EXPECT_TRUE(mixer.is_playing(2));
        mixer.pause(1);
        EXPECT_FALSE(mixer.is_playing(1));
        EXPECT_TRUE(mixer.is_playing(2));
        mixer.set_paused_all(true);
        mixer.set_paused_all(false);
        EXPECT_FALSE(mixer.is_playing(1));  // its own pause outlasts the listener's
        mixer.resume(1);
        EXPECT_TRUE(mixer.is_playing(1));
        mixer.update(0.25f);
        EXPECT_FLOAT_EQ(mixer.time(1), 0.25f);
        mixer.stop(2);
        EXPECT_FALSE(mixer.is_playing(2));
        mixer.stop(1);
    }
    // The block above has ended, so the mixer, the clip with its chunk and the samples are gone
    // before the audio device closes.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
