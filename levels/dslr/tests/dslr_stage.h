#pragma once
// The DSLR camera level from its own scene file on a bare stage (levels/dslr/tests/dslr_stage.json), booted
// headless by the harness: the real level objects and art, driven through the real input path one 60 Hz
// frame at a time. The play_* helpers take the level to the start of a step the way a player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/bare_stage.h"
#include "game/flow/counter.h"
#include "levels/dslr/Dslrcamera.h"

namespace dslr_test {

using engine::GameObject;
using engine::Vec3;

inline const std::string kStage = "DslrCamera/Stage";
inline const std::string kLens = kStage + "/Front/Shell/LensBroken";
inline const std::string kNewLens = kStage + "/Front/Shell/LensDock/LensNew";
inline const std::string kMount = kStage + "/Front/Shell/LensMount";
inline const std::string kCover = kStage + "/Front/Shell";
inline const std::string kTray = kStage + "/Tools/Tray";
inline const std::string kTrayTarget = kTray + "/TrayTarget";
inline const std::string kHolder = kStage + "/Tools/Holder";
inline const std::string kDriver = kStage + "/DriverFrame/Screwdriver";
inline const std::string kCap = kStage + "/Inside/Cap";
inline const std::string kCell = kHolder + "/NewParts/Cell";
inline const std::string kBay = kStage + "/Targets/CellBay";
inline const std::string kLastPart = kStage + "/Tools/LastFrame/LastPart";
inline const std::string kLastTarget = kStage + "/Targets/LastPartTarget";
// The i-th of a numbered set of objects (the screws and holes count from 1 in the file).
inline std::string nth(const std::string& prefix, int i) { return prefix + std::to_string(i); }
inline std::string broken(int i) { return nth(kStage + "/Inside/Broken", i); }
inline std::string fresh(int i) { return nth(kHolder + "/NewParts/New", i); }
inline std::string slot(int i) { return nth(kStage + "/Targets/Slot", i); }
inline std::string old_screw(int i) { return nth(kStage + "/Targets/OldScrew", i + 1); }
inline std::string new_screw(int i) { return nth(kStage + "/ScrewFrame/ScrewHolder/NewScrew", i + 1); }
inline std::string hole(int i) { return nth(kStage + "/Targets/Hole", i + 1); }
inline std::string mask(int i) { return kStage + (i == 0 ? "/Inside/DustLeft" : "/Inside/DustRight"); }

using test_support::register_types_once;

class DslrStage : public bare_stage::LevelStage {
public:
    DslrStage() : LevelStage(std::filesystem::path(__FILE__).parent_path() / "dslr_stage.json", "DslrCamera") {}

    // Drops aim at the target's collider: the tray's sits away from its object, which stays at the
    // level's origin so that the tray's landing points read as the level's.
    using Stage::carry;
    using Stage::drop_on;
    void carry(const std::string& tool, const std::string& target) { carry(tool, grip(target)); }
    bool drop_on(const std::string& tool, const std::string& target) { return drop_on(tool, grip(target)); }
    // Runs frames until `done` holds (at most `limit`); the frames it took, or -1.
    template <class Pred>
    int frames_until(Pred done, int limit = 600) {
        for (int f = 0; f <= limit; ++f) {
            if (done()) return f;
            frames(1);
        }
        return -1;
    }

    engine::Vec2 local(const std::string& path) { return at(path).local_position().xy(); }

    // Rubs a w x h area around the mask's centre in rows until the camera's mask count moves on (or `passes`
    // rubs are done); returns the rubs it took.
    int rub(const std::string& path, int passes = 6) {
        const Vec3 centre = at(path).position();
        const float w = 4.0f, h = 4.9f;
        const int before = masks();
        press(centre + Vec3{-w / 2, h / 2, 0});
        int done = 0;
        for (; done < passes && masks() == before; ++done) {
            int row = 0;
            for (float y = h / 2; y >= -h / 2 - 1e-3f; y -= 0.45f, ++row)
                for (int k = 0; k <= 10; ++k) {
                    const float t = static_cast<float>(k) / 10;
                    move(centre + Vec3{(row % 2 ? 1 - t : t) * w - w / 2, y, 0});
                }
        }
        release();
        return done;
    }

    int count() const { return level_count(); }
    int masks() const { return level_count("masks"); }

    // ---- the script up to a given point ----
    void play_lens() {
        tap(kLens);
        seconds(2.3);  // four legs, then the new lens comes in
        carry(kNewLens, kMount);
        seconds(0.6);
    }
    void play_cover() {
        tap(kCover);
        seconds(2.6);  // three legs, then the brush comes in
    }
    void play_masks() {
        rub(mask(0));
        rub(mask(1));
        seconds(2.1);  // the brush leaves, the tray comes in
    }
    void play_buttons(int n = 14) {
        for (int i = 0; i < n; ++i) {
            carry(broken(i), kTrayTarget);
            seconds(0.6);
        }
        if (n == 14) seconds(0.5);  // the screwdriver comes in
    }
    void play_old_screws(int n = 3) {
        for (int i = 0; i < n; ++i) {
            carry(kDriver, old_screw(i));
            seconds(6.1);  // 1 s on the screw, 3 s turning, the fall and the way back
        }
    }
    void play_cap() {
        carry(kCap, kTrayTarget);
        seconds(2.3);  // over the tray, into it, the tray leaves, the holder comes
    }
    void play_new_buttons(int from = 0, int to = 14) {
        for (int i = from; i < to; ++i) {
            carry(fresh(i), slot(i));
            seconds(0.6);
        }
    }
    void play_cell() {
        carry(kCell, kBay);
        seconds(4.6);  // into the bay, then the holder leaves and the new screws come
    }
    void play_new_screws(int n = 3) {
        for (int i = 0; i < n; ++i) {
            carry(new_screw(i), hole(i));
            seconds(0.6);
        }
        if (n == 3) seconds(2.0);  // the screwdriver comes back
    }
    void play_tightening(int n = 3) {
        for (int i = 0; i < n; ++i) {
            carry(kDriver, hole(i));
            seconds(i < 2 ? 4.6 : 5.6);
        }
    }
    // The steps in the level's order; play_until(step) plays every one before it.
    enum class Step { Lens, Cover, Masks, Buttons, OldScrews, Cap, NewButtons, Cell, NewScrews, Tightening, LastPart };
    void play_until(Step step) {
        const std::function<void()> steps[] = {
            [this] { play_lens(); },      [this] { play_cover(); },       [this] { play_masks(); },
            [this] { play_buttons(); },   [this] { play_old_screws(); },  [this] { play_cap(); },
            [this] { play_new_buttons(); }, [this] { play_cell(); },      [this] { play_new_screws(); },
            [this] { play_tightening(); }};
        for (int k = 0; k < static_cast<int>(step); ++k) steps[k]();
    }
};

}  // namespace dslr_test
