#pragma once
// The phone level from its own scene file on a bare stage (levels/phone/tests/phone_stage.json), on the shared
// stage of the level tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "game/app/MainMenu.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/game_types.h"
#include "levels/phone/phonescene.h"
#include "common/stage.h"
#include "platform/sdl/harness.h"

namespace phone_test {

using engine::GameObject;
using engine::Vec3;
using walkthrough::register_types_once;

class PhoneStage : public stage::Stage {
public:
    PhoneStage() : Stage(std::filesystem::path(__FILE__).parent_path() / "phone_stage.json", "Phone") {}

    using Stage::carry;
    void carry(const std::string& tool, const std::string& target) { carry(tool, at(target).position()); }
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        return Stage::drop_on(tool, at(target).position(), steps);
    }

    // Holds the brush by its bristles and scrubs a w x h area around `centre` in rows, until the phone's
    // count moves on (or `passes` scrubs are done), then waits for the brush to go back. Returns the scrubs
    // it took.
    int scrub(Vec3 centre, float w, float h, int passes = 6) {
        const int before = count();
        press(grip("Phone/Tools/Brush"));
        move(centre);
        int done = 0;
        for (; done < passes && count() == before; ++done) {
            int row = 0;
            for (float y = -h / 2; y <= h / 2 + 1e-3f; y += 0.4f, ++row)
                for (int k = 0; k <= 8; ++k) {
                    const float t = static_cast<float>(k) / 8;
                    move(centre + Vec3{(row % 2 ? 1 - t : t) * w - w / 2, y, 0});
                }
        }
        release();
        seconds(0.6);
        return done;
    }

    int count() const { return level_count(); }
    // Switched on by the script (the view it lies in may still be hidden).
    bool hint(int slot) {
        GameObject* h = game::indications::instance->Indications.at(static_cast<std::size_t>(slot)).get();
        return h && h->active_self();
    }
    bool collider_on(const std::string& path) {
        auto* c = at(path).get_component<engine::BoxCollider2D>();
        return c && c->takes_part();
    }

    // ---- the script up to a given point, the way a player does it ----
    void open_glass() {
        tap("Phone/Glass");
        seconds(2.7);  // three legs of the glass, then the battery comes in
    }
    void fit_battery() {
        carry("Phone/Front/Battery", "Phone/Targets/BatteryBay");
        seconds(1.6);  // the jump, then the brush comes in
    }
    void clean_all() {
        scrub(at("Phone/Inside/DirtTop").position(), 3.2f, 1.8f);
        scrub(at("Phone/Inside/DirtBattery").position(), 2.7f, 3.4f);
        scrub(at("Phone/Inside/DirtBottom").position(), 3.2f, 1.8f);
        seconds(0.6);  // the brush leaves
    }
    void tap_camera() {
        tap("Phone/CameraBroken");
        seconds(1.6);
    }
    void replace_camera() {
        tap_camera();
        carry("Phone/CameraDock/CameraNew", "Phone/Targets/CameraSocket");
        seconds(1.6);  // the jump, then the tray comes in
    }
    static std::string piece(int i) {
        static const char* names[] = {"cpu", "memory", "earpiece", "power_ic", "motor", "sim", "speaker", "port"};
        return std::string("Phone/Board/Broken_") + names[i];
    }
    void empty_board(int pieces = 8) {
        for (int i = 0; i < pieces; ++i) {
            carry(piece(i), "Phone/Tools/Tray");
            seconds(0.6);
        }
    }
    static std::string part(int i) {
        static const char* names[] = {"cpu", "memory", "earpiece", "power_ic", "motor", "sim", "speaker", "port", "mic"};
        return std::string("Phone/Tools/Holder/Part_") + names[i];
    }
    static std::string slot(int i) { return "Phone/Targets/Slot" + std::to_string(i); }
    void fit_parts(int from, int to) {
        for (int i = from; i < to; ++i) {
            carry(part(i), slot(i));
            seconds(0.6);
        }
    }

};

}  // namespace phone_test
