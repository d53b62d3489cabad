#pragma once
// The game console level on its bare stage, with the script's moves as a player makes them.
#include <string>

#include "levels/console/GameCansole.h"
#include "common/bare_stage.h"

namespace console_test {

class ConsoleStage : public bare_stage::LevelStage {
public:
    ConsoleStage() : LevelStage(std::filesystem::path(__FILE__).parent_path() / "console_stage.json", "GameConsole") {}

    int parts() const { return level_count("parts"); }
    int masks() const { return level_count("masks"); }
    int buttons() const { return level_count("buttons"); }

    static constexpr const char* kStage1 = "GameConsole/Stage1";
    static constexpr const char* kStage2 = "GameConsole/Stage2";
    static constexpr const char* kCover = "GameConsole/Stage1/Cover";
    static constexpr const char* kTray = "GameConsole/Stage1/Tray";
    static constexpr const char* kPartsHolder = "GameConsole/Stage1/PartsHolder";
    static constexpr const char* kWet = "GameConsole/Stage2/Wet";
    static constexpr const char* kShower = "GameConsole/Stage2/Shower";
    static constexpr const char* kSponge = "GameConsole/Stage2/Sponge";
    static constexpr const char* kBasket = "GameConsole/Stage2/Basket";
    static constexpr const char* kButtonHolder = "GameConsole/Stage2/ButtonHolder";

    // In the order they come out; the new parts by the place each fits.
    static std::string broken_part(int i) {
        static const char* names[] = {"Wifi", "Memory", "Battery", "Cpu"};
        return std::string(kStage1) + "/Broken/" + names[i];
    }
    static std::string new_part(int i) {
        static const char* names[] = {"Wifi", "Battery", "Memory", "Cpu"};
        return std::string(kPartsHolder) + "/" + names[i];
    }
    static std::string part_place(int i) {
        return std::string(kStage1) + "/Places/Empty" + (i ? std::to_string(i) : "");
    }
    static std::string mask(int i) {
        static const char* names[] = {"DirtLeft", "DirtScreen", "DirtRight"};
        return std::string(kStage2) + "/" + names[i];
    }
    static constexpr const char* kButtonNames[] = {"Dpad", "A", "B", "Select", "Start"};
    static std::string broken_button(int i) { return std::string(kStage2) + "/Buttons/" + kButtonNames[i]; }
    static std::string new_button(int i) { return std::string(kButtonHolder) + "/" + kButtonNames[i]; }
    static std::string button_place(int i) { return std::string(kStage2) + "/Places/" + kButtonNames[i]; }

    // ---- the script up to a given point, the way a player does it ----
    void open_cover() {
        tap(kCover);
        seconds(2.6);  // three legs of the cover, then the tray comes
    }
    void empty_console(int parts = 4) {
        for (int i = 0; i < parts; ++i) {
            carry(broken_part(i), kTray);
            seconds(0.6);
        }
    }
    void holder_in() { seconds(2.1); }  // the tray leaves, the holder comes
    void fit_parts(int from = 0, int to = 4) {
        for (int i = from; i < to; ++i) {
            carry(new_part(i), part_place(i));
            seconds(0.6);
        }
    }
    void finish_stage_one() {
        open_cover();
        empty_console();
        holder_in();
        fit_parts();
        seconds(1.6);   // the holder leaves, the front shows
        seconds(1.05);  // and the shower settles: the front's copies start its arrival again
    }
    // One pass of the shower over the front, then back to its place.
    void shower_pass() {
        carry(kShower, kWet);
        seconds(0.6);
    }
    void wash() {
        for (int i = 0; i < 5; ++i) shower_pass();
        seconds(2.0);  // the shower leaves, the brush comes
    }
    // Rubs an area with the finger until the mask count moves on (or a few seconds pass).
    bool rub(int i) {
        const int before = masks();
        harness.rub(at(mask(i)), 5);
        return masks() > before;
    }
    void clean() {
        for (int i = 0; i < 3; ++i) rub(i);
        seconds(2.1);  // the brush leaves, the basket comes
    }
    void buttons_into_basket(int n = 5) {
        for (int i = 0; i < n; ++i) {
            carry(broken_button(i), kBasket);
            seconds(0.8);
        }
    }
};

}  // namespace console_test
