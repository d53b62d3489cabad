#pragma once
// The headphones level on its bare stage, with the script's moves as a player makes them.
#include <string>

#include "common/bare_stage.h"

namespace headphones_test {

class HeadphonesStage : public bare_stage::LevelStage {
public:
    HeadphonesStage()
        : LevelStage(std::filesystem::path(__FILE__).parent_path() / "headphones_stage.json", "Headphones") {}

    int count() const { return level_count(); }

    // In the order the script opens them.
    static std::string old_part(int i) {
        static const char* names[] = {"FoamLeft", "FoamRight", "SpeakerCover", "Driver", "Board", "Battery", "Port"};
        return std::string("Headphones/Old/") + names[i];
    }
    static std::string new_part(int i) {
        static const char* names[] = {"Port", "Driver", "Board", "Battery", "SpeakerCover", "FoamLeft", "FoamRight"};
        return std::string("Headphones/Holder/") + names[i];
    }
    static std::string place(int i) {
        static const char* names[] = {"Port", "Driver", "Board", "Battery", "SpeakerCover", "FoamLeft", "FoamRight"};
        return std::string("Headphones/Places/") + names[i];
    }
    static constexpr const char* kTray = "Headphones/Tray";
    static constexpr const char* kHolder = "Headphones/Holder";

    // The tray slides in on the level's first frame.
    void tray_in() { seconds(1.05); }
    void empty_headphones(int parts = 7) {
        for (int i = 0; i < parts; ++i) {
            carry(old_part(i), kTray);
            seconds(1.05);
        }
    }
    // After the seventh part: the tray leaves, then the holder comes.
    void holder_in() { seconds(2.0); }
    void fit(int from, int to) {
        for (int i = from; i < to; ++i) {
            carry(new_part(i), place(i));
            seconds(1.05);
        }
    }
};

}  // namespace headphones_test
