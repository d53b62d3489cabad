#pragma once
// The laptop level on the shared level stage (tests/levels/level_stage.json), driven through the real input
// path; the helpers play it up to a given point the way a player does.
#include <string>

#include "engine/render/camera.h"
#include "levels/level_stage.h"

namespace laptop_test {

using engine::GameObject;
using engine::Vec3;

inline const char* const kParts[] = {"Fan", "Wifi", "Ssd", "Heatsink", "Cpu", "RamA", "RamB", "Coin"};

class LaptopStage : public level_test::LevelStage {
public:
    LaptopStage() : LevelStage("Laptop") {}

    engine::Camera& camera() { return *engine::Camera::main(world); }
    // Presses the tool where its collider is, glides it onto the target's collider and lets go there.
    void drag(const std::string& tool, const std::string& target) {
        const engine::Vec2 from = harness.screen_point(at(tool)), to = harness.screen_point(at(target));
        harness.press(from);
        for (int k = 1; k <= 10; ++k) harness.move_to(from + (to - from) * (static_cast<float>(k) / 10));
        harness.release();
        frames(1);
    }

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

};

}  // namespace laptop_test
