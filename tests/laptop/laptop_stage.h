#pragma once
// The laptop level from its own scene file on a bare stage (tests/laptop/laptop_stage.json), booted headless
// by the harness: the real level objects and art, driven through the real input path one 60 Hz frame at a
// time. The helpers play the level up to a given point the way a player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "game/app/MainMenu.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "gameplay/gameplay_world.h"
#include "levels/level_stage.h"
#include "platform/sdl/harness.h"

namespace laptop_test {

using engine::GameObject;
using engine::Vec3;

inline const char* const kParts[] = {"Fan", "Wifi", "Ssd", "Heatsink", "Cpu", "RamA", "RamB", "Coin"};

// Types registered and run-wide statics reset as for the gameplay scene.
class LaptopStage : gameplay_test::Booted {
public:
    LaptopStage() : world(harness.world()) {
        game::MainMenu::settingPanelCheck = false;
        const auto stage = std::filesystem::path(__FILE__).parent_path() / "laptop_stage.json";
        loaded = harness.load_file(stage.string());
        frames(1);  // the level flow starts first; choosing the level shows its panel
        if (GameObject* laptop = world.find_any("Laptop")) laptop->set_active(true);
        // Objects by the path they have in the file: the script re-parents many of them.
        world.for_each_object([this](GameObject& o) { by_path[o.path()] = o.ref(); });
        frames(1);
    }
    ~LaptopStage() { game::MainMenu::settingPanelCheck = false; }

    GameObject& at(const std::string& path) {
        auto it = by_path.find("Laptop/" + path);
        GameObject* o = it != by_path.end() ? it->second.get() : world.find_any(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    engine::Camera& camera() { return *engine::Camera::main(world); }

    void frames(int n) { harness.frames(n); }
    void seconds(double s) { harness.seconds(s); }
    void tap(const std::string& path) { harness.tap(at(path)); }
    // Presses the tool where its collider is, glides it onto the target's collider and lets go there.
    void drag(const std::string& tool, const std::string& target) {
        const engine::Vec2 from = harness.screen_point(at(tool)), to = harness.screen_point(at(target));
        harness.press(from);
        for (int k = 1; k <= 10; ++k) harness.move_to(from + (to - from) * (static_cast<float>(k) / 10));
        harness.release();
        frames(1);
    }

    int count() const { return game::counter::instance ? game::counter::instance->leptopclean : -1; }
    bool hint(int slot) { return level_test::hint_on(slot); }
    bool collider_on(const std::string& path) { return level_test::box_on(at(path)); }

    // ---- the level up to a given point ----
    void fit_screen() {
        tap("Cracked/CrackedScreen");
        seconds(2.2);
        drag("Cracked/NewScreen", "Cracked/ScreenSlot");
        seconds(3.7);  // the landing, a second, the cloth out and back in the keyboard view
    }
    void wipe(int spot, int times) {
        for (int k = 0; k < times; ++k) {
            drag("Tools/Cloth", "Keyboard/Dust" + std::to_string(spot));
            seconds(0.6);
        }
    }
    void clean() {
        for (int k = 0; k < 6; ++k) wipe(k, 6);
        seconds(5.2);  // the cloth leaves, the tray comes, the zoom
    }
    void keys_out(int n = 10) {
        for (int k = 0; k < n; ++k) {
            drag("Keyboard/Key" + std::to_string(k), "Keyboard/KeyTray");
            seconds(0.7);
        }
        if (n == 10) seconds(2.6);
    }
    void keys_in() {
        for (int k = 0; k < 10; ++k) {
            drag("Keyboard/KeyHolder/NewKey" + std::to_string(k), "Keyboard/Socket" + std::to_string(k));
            seconds(0.7);
        }
        seconds(6.2);  // the holder leaves, the underside and the screwdriver come, the camera steps back
    }
    void unscrew(int n = 4) {
        for (int k = 0; k < n; ++k) {
            drag("Tools/Driver/Screwdriver", "Underside/OldScrew" + std::to_string(k));
            seconds(4.2);
        }
    }
    void open_up() {
        tap("Underside/Cover");
        seconds(2.8);
    }
    void parts_out() {
        for (const char* p : kParts) {
            drag(std::string("Underside/Inside/Broken") + p, "Tools/PartTray");
            seconds(0.7);
        }
        seconds(2.2);
    }
    void parts_in() {
        for (int k = 0; k < 8; ++k) {
            drag(std::string("Tools/PartHolder/Frame/New") + kParts[k], "Underside/Inside/Slot" + std::to_string(k));
            seconds(0.7);
        }
        seconds(1.6);
        drag("Tools/BatteryFrame/Battery", "Underside/Inside/Slot4");
        seconds(2.8);
        drag("Tools/NewCover", "Underside/Inside/Slot4");
        seconds(1.8);
        for (int k = 0; k < 4; ++k) {
            drag("Tools/Driver/ScrewHolder/NewScrew" + std::to_string(k), "Underside/Inside/Slot" + std::to_string(8 + k));
            seconds(0.7);
        }
        seconds(2.2);
    }
    void to_underside() {
        fit_screen();
        clean();
        keys_out();
        keys_in();
    }
    void to_new_screws() {
        to_underside();
        unscrew();
        open_up();
        parts_out();
        parts_in();
    }

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;
};

}  // namespace laptop_test
