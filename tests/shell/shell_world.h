#pragma once
// A headless world for the shell's tests: a main camera, a sound manager with a few rows, and pointer
// helpers that go through the real input path one frame at a time.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/app/AudioManager.h"
#include "game/app/MainMenu.h"

namespace shell_test {

// A scene made by code.
inline engine::SceneDef code_scene(std::string name, std::function<void(engine::World&)> build) {
    engine::SceneDef def;
    def.name = std::move(name);
    def.build = std::move(build);
    return def;
}

// Statics live for the run; each test starts from the run's initial values.
inline void reset_menu_flags() {
    game::MainMenu::isActivePanel = false;
    game::MainMenu::settingPanelCheck = false;
    game::MainMenu::onVibration = false;
    game::MainMenu::offVibration = false;
    game::MainMenu::soundon = false;
    game::MainMenu::soundof = false;
    game::MainMenu::instance.reset();
}

class ShellWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `build` adds the test's own objects to the scene.
    explicit ShellWorld(std::function<void(engine::World&)> build = {},
                        std::vector<std::string> sound_names = {"music", "tap", "water", "clean"}) {
        reset_menu_flags();
        world.set_build_list({code_scene("Game", [build, sound_names](engine::World& w) {
                                   auto& cam = w.create_object("Main Camera");
                                   cam.set_tag(std::string(engine::Camera::kMainCameraTag));
                                   cam.set_position({0, 0, -10});
                                   cam.add_component<engine::Camera>();
                                   auto& am = w.create_object("AudioManager").add_component<game::AudioManager>();
                                   for (const auto& n : sound_names) {
                                       game::Sound s;
                                       s.name = n;
                                       s.clip = std::make_shared<engine::AudioClip>(n, n == "music" ? 60.0f : 0.5f);
                                       s.loop = n == "music" || n == "water";
                                       am.sounds.push_back(std::move(s));
                                   }
                                   if (build) build(w);
                               })});
        world.load_scene_now(0);
        world.step(kFrame);
    }
    ~ShellWorld() { reset_menu_flags(); }

    engine::Vec2 screen(engine::Vec3 world_point) {
        return engine::Camera::main(world)->world_to_screen(world_point);
    }
    void press(engine::Vec3 at) {
        world.input().feed_pointer_move(screen(at));
        world.input().feed_pointer_button(true);
        world.step(kFrame);
    }
    void drag(engine::Vec3 to) {
        world.input().feed_pointer_move(screen(to));
        world.step(kFrame);
    }
    void release() {
        world.input().feed_pointer_button(false);
        world.step(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    engine::AudioSource& sound(const std::string& name) {
        for (auto& s : game::AudioManager::instance->sounds)
            if (s.name == name) return *s.source;
        throw std::runtime_error("no sound row " + name);
    }
    // Silences every row so a later check sees only new plays.
    void hush() {
        for (auto& s : game::AudioManager::instance->sounds) s.source->stop();
    }

    engine::World world;
};

}  // namespace shell_test
