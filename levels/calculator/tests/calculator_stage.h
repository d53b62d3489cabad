#pragma once
// The calculator level from its own scene file on a bare stage (levels/calculator/tests/calculator_stage.json), booted
// headless by the harness and played through the real input path one 60 Hz frame at a time. The helpers
// play the level up to a point the way a player does; each waits for the tweens that step starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/game_types.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/camera.h"
#include "game/app/MainMenu.h"
#include "game/flow/LevelState.h"
#include "game/flow/indications.h"
#include "levels/calculator/calculatorscene.h"
#include "game/mask/QuorinMasking.h"
#include "levels/calculator/brokenbuttons.h"
#include "platform/sdl/harness.h"
#include "sdk/sdk.h"

namespace calculator_test {

using engine::GameObject;
using engine::Vec3;

using test_support::register_types_once;

struct Booted {
    Booted() { register_types_once(); }
};

inline const std::string kS1 = "Calculator/Stage1/";
inline const std::string kS2 = "Calculator/Stage2/";
inline const std::string kS3 = "Calculator/Stage3/";

class CalculatorStage : Booted {
public:
    CalculatorStage() : world(harness.world()) {
        game::MainMenu::settingPanelCheck = false;
        // The SDKs as the game has them: the test network serves the skip offer's rewarded ad.
        sdk::install(world, {harness.data_dir(), std::filesystem::path(MENDERY_ASSETS_DIR) / "config"});
        const auto stage = std::filesystem::path(__FILE__).parent_path() / "calculator_stage.json";
        loaded = harness.load_file(stage.string());
        // The level flow starts first; the level panel is shown later, as choosing a level does.
        frames(1);
        if (GameObject* root = world.find_any("Calculator")) root->set_active(true);
        // Objects by the path they have in the file: the script re-parents some of them.
        world.for_each_object([this](GameObject& o) { by_path[o.path()] = o.ref(); });
        frames(1);
    }
    ~CalculatorStage() {
        game::MainMenu::settingPanelCheck = false;
    }

    GameObject& at(const std::string& path) {
        auto it = by_path.find(path);
        GameObject* o = it != by_path.end() ? it->second.get() : world.find_any(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }

    void frames(int n) { harness.frames(n); }
    void seconds(double s) { harness.seconds(s); }
    Vec3 world_of(engine::Vec2 screen) { return engine::Camera::main(world)->screen_to_world(screen); }
    void press(Vec3 p) { harness.press(engine::Camera::main(world)->world_to_screen(p)); }
    void move(Vec3 p) { harness.move_to(engine::Camera::main(world)->world_to_screen(p)); }
    void release() { harness.release(); }

    // Where a press picks an object up, and where a drop aims: the centre of its collider.
    Vec3 grip(const std::string& path) { return world_of(harness.screen_point(at(path))); }
    // Picks the tool up, carries it to the target in even steps and lets go.
    void carry(const std::string& tool, const std::string& target, int steps = 12) {
        const Vec3 from = grip(tool), to = grip(target);
        press(from);
        for (int k = 1; k <= steps; ++k) move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
        release();
    }
    // Carries the tool toward the target only until the target takes it, then lets go. False when it was
    // never taken.
    bool drop_on(const std::string& tool, const std::string& target, int steps = 12) {
        GameObject& t = at(tool);
        const Vec3 from = grip(tool), to = grip(target);
        press(from);
        bool taken = false;
        for (int k = 1; k <= steps && !taken; ++k) {
            move(lerp(from, to, static_cast<float>(k) / static_cast<float>(steps)));
            taken = !t.get_component<engine::BoxCollider2D>()->enabled();
        }
        release();
        return taken;
    }
    // Rubs a dirt mask with the finger in rows, back and forth, until it counts (or `secs` pass); a count
    // that does not move rubs the whole time.
    void rub(const std::string& mask, double secs = 4) {
        const engine::Rect r = harness.screen_bounds(at(mask));
        constexpr int kRows = 7, kFramesPerPass = 10;
        auto point = [&](int f) {
            const int pass = f / kFramesPerPass, row = pass % (2 * kRows - 2);
            const int y = row < kRows ? row : 2 * kRows - 2 - row;
            float t = static_cast<float>(f % kFramesPerPass) / kFramesPerPass;
            if (pass % 2) t = 1 - t;
            return engine::Vec2{r.x + r.w * (0.05f + 0.9f * t), r.y + r.h * (0.05f + 0.9f * (y + 0.5f) / kRows)};
        };
        const int before = count("masks");
        harness.press(point(0));
        for (int f = 1; f < static_cast<int>(secs * 60) && count("masks") == before; ++f) harness.move_to(point(f));
        harness.release();
    }

    // A count of the calculator (its LevelState): "steps" of the last stage, "tray" of the first, "keys"
    // and "masks" of the second (the last stage's masks go on from there).
    int count(std::string_view name = "steps") {
        const game::LevelState* s = game::LevelState::of(at("Calculator"));
        return s ? s->value(name) : -1;
    }
    // Switched on by the script (the panel it lies in may still be hidden).
    bool hint(int slot) {
        GameObject* h = game::indications::instance->Indications.at(static_cast<std::size_t>(slot)).get();
        return h && h->active_self();
    }
    bool collider_on(const std::string& path) {
        auto* c = at(path).get_component<engine::BoxCollider2D>();
        return c && c->takes_part();
    }
    bool shown(const std::string& path) { return at(path).active_in_hierarchy(); }

    // ---- the level up to a given point ----
    static std::string broken_part(int i) {
        static const char* names[] = {"chip", "buzzer", "crystal", "capacitor", "transistor"};
        return kS1 + "Board/Broken_" + names[i];
    }
    // The new parts in fitting order, with the target each one goes to.
    static std::string new_part(int i) {
        static const char* names[] = {"chip", "buzzer", "crystal", "capacitor", "transistor"};
        return kS1 + "Tray/New_" + names[i];
    }
    static std::string target(int i) {
        static const char* names[] = {"Collider1", "Collider2", "Collider5", "Collider3", "Collider4"};
        return kS1 + "Targets/" + names[i];
    }
    void pull_parts(int n = 5) {
        for (int i = 0; i < n; ++i) {
            carry(broken_part(i), kS1 + "Tray");
            seconds(0.6);
        }
        if (n == 5) seconds(2.8);  // the tray goes and comes back with the new parts
    }
    void fit_parts(int n = 5) {
        for (int i = 0; i < n; ++i) {
            carry(new_part(i), target(i));
            seconds(0.6);
        }
        if (n == 5) seconds(2.2);  // the tray leaves, the front shows, the brush comes in
    }
    void stage_one() {
        pull_parts();
        fit_parts();
    }

    static std::string key(int i) {
        static const char* names[] = {"divide", "times", "three", "eight", "four", "zero", "plus"};
        return names[i];
    }
    static std::string broken_key(int i) { return kS2 + "Keys/Broken_" + key(i); }
    static std::string new_key(int i) { return kS2 + "KeyBox/New_" + key(i); }
    static std::string slot(int i) { return kS2 + "Slots/Slot" + std::to_string(i); }
    void clean_keypad(int n = 4) {
        for (int i = 0; i < n; ++i) rub(kS2 + "Dirt/Dirt" + std::to_string(i));
        if (n == 4) seconds(2.2);  // the brush goes, the tray comes
    }
    void pull_keys(int n = 7) {
        for (int i = 0; i < n; ++i) {
            carry(broken_key(i), kS2 + "Tray");
            seconds(0.6);
        }
        if (n == 7) seconds(2.2);  // the tray goes, the box of new keys comes
    }
    void fit_keys(int n = 7) {
        for (int i = 0; i < n; ++i) {
            carry(new_key(i), slot(i));
            seconds(0.6);
        }
        if (n == 7) seconds(1.6);  // the box leaves, the back shows, the brush comes in
    }
    void stage_two() {
        clean_keypad();
        pull_keys();
        fit_keys();
    }

    void clean_back(int n = 4) {
        for (int i = 0; i < n; ++i) rub(kS3 + "Dirt/Dirt" + std::to_string(i));
        if (n == 4) seconds(2.2);  // the brush goes, the screwdriver comes
    }
    void unscrew(int n = 4) {
        for (int i = 0; i < n; ++i) {
            carry(kS3 + "Tools/Screwdriver", kS3 + "Screws/Screw" + std::to_string(i));
            seconds(4.1);
        }
    }
    void change_cells() {
        carry(kS3 + "Cover", kS3 + "CapPlace");
        seconds(1.6);
        carry(kS3 + "OldCells/Left", kS3 + "Tray");
        seconds(0.6);
        carry(kS3 + "OldCells/Right", kS3 + "Tray");
        seconds(2.7);
        carry("NewCell", kS3 + "Compartment");
        seconds(0.6);
        carry("NewCell1", kS3 + "Compartment");
        seconds(1.7);
    }
    // From the start to the new cells in, the lid still to come.
    void up_to_the_lid() {
        stage_one();
        stage_two();
        clean_back();
        unscrew();
        change_cells();
    }
    void close_lid() {
        carry(kS3 + "Lid", kS3 + "Compartment");
        seconds(1.3);
    }
    void place_closing_screws() {
        for (int i = 0; i < 4; ++i) {
            carry("ClosingScrew" + std::to_string(i), kS3 + "Compartment");
            seconds(0.6);
        }
        seconds(1.8);  // the holder leaves, the second screwdriver comes
    }
    void tighten(int n) {
        for (int i = 0; i < n; ++i) {
            carry(kS3 + "Tools/SecondScrewdriver", kS3 + "Compartment");
            seconds(i + 1 < n ? 4.1 : 0.1);
        }
    }

    platform::Harness harness;
    engine::World& world;
    bool loaded = false;
    std::map<std::string, engine::Ref<GameObject>> by_path;
};

}  // namespace calculator_test
