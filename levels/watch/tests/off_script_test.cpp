// Moves off the watch's script, each made through the real input path at one point of the walkthrough:
// whatever the step in play does not take goes back, a part that is in stays in, and the level still
// finishes with the script played on afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/param_names.h"
#include "common/off_script.h"
#include "levels/level_stage.h"

namespace {

using engine::Vec3;

const char* const kNames[] = {"barrel", "centre", "jewel1", "third",  "pinion", "jewel2",
                              "fourth", "crown",  "jewel3", "escape", "balance"};
std::string broken(int i) { return std::string("Inside/Broken_") + kNames[i]; }
std::string part(int i) { return std::string("Inside/Holder/Part_") + kNames[i]; }
std::string slot(int i) { return "Inside/Slot" + std::to_string(i); }
const std::string kCentre = "Inside/Center";
const std::string kTray = "Inside/Tray";
const std::string kGlass = "Final/Glass";

class WatchStage : public level_test::LevelStage {
public:
    WatchStage() : LevelStage("Watch") {}
};

// The walkthrough, one player step after another.
using Step = std::function<void(WatchStage&)>;
std::vector<Step> script() {
    std::vector<Step> steps{[](WatchStage& s) {
        s.tap("Front/Screen");
        s.seconds(2.6);  // the screen's four legs, then the tray comes in
    }};
    for (int i = 0; i < 11; ++i)
        steps.push_back([i](WatchStage& s) {
            s.carry(broken(i), kTray);
            s.seconds(i < 10 ? 0.6 : 2.8);  // after the last, the tray leaves and the holder comes
        });
    for (int i = 0; i < 11; ++i)
        steps.push_back([i](WatchStage& s) {
            s.carry(part(i), slot(i));
            s.seconds(0.6);
        });
    steps.push_back([](WatchStage& s) {
        s.seconds(1.5);  // the holder leaves, the dial comes
        s.carry("Dial", kCentre);
        s.seconds(1.1);  // the dial lands, the glass comes
    });
    steps.push_back([](WatchStage& s) {
        s.carry(kGlass, kCentre);
        s.seconds(2.1);
    });
    return steps;
}
constexpr int kAtFirstBroken = 1;
constexpr int kAtFirstPart = 12;
constexpr int kAtLastPart = kAtFirstPart + 10;
constexpr int kAtDial = 23;
constexpr int kAtGlass = 24;

using off_script::expect_refused;
using off_script::expect_stays;

struct Case {
    const char* name;
    int before;
    std::function<void(WatchStage&)> move;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    // The glass is the last step: its tag is taken at the centre from the start, so it waits out of reach.
    {"the glass onto the centre at the start", 0,
     [](WatchStage& s) {
         EXPECT_FALSE(s.collider_on(kGlass));
         s.carry(kGlass, kCentre);
         s.seconds(0.6);
         EXPECT_EQ(s.count(), 0);
     }},
    {"the glass onto the centre with the inside open", kAtFirstBroken,
     [](WatchStage& s) {
         s.carry(kGlass, kCentre);
         s.seconds(0.6);
         EXPECT_EQ(s.count(), 2);
     }},
    {"a part taken out of the tray again", kAtFirstBroken + 1,
     [](WatchStage& s) { expect_stays(s, broken(0), kCentre); }},
    {"a broken part onto the centre", kAtFirstBroken, [](WatchStage& s) { expect_refused(s, broken(0), kCentre); }},
    {"a new part onto the centre", kAtFirstPart, [](WatchStage& s) { expect_refused(s, part(0), kCentre); }},
    {"a fitted part lifted and set back", kAtFirstPart + 1, [](WatchStage& s) { expect_stays(s, part(0), slot(0)); }},
    {"the last two parts in quick succession", kAtLastPart - 1,
     [](WatchStage& s) {
         s.carry(part(9), slot(9));
         s.carry(part(10), slot(10));
         EXPECT_EQ(s.count(), 24);
     }},
    {"the glass before the dial is in", kAtDial,
     [](WatchStage& s) {
         s.seconds(1.5);
         EXPECT_FALSE(s.collider_on(kGlass));
         s.carry(kGlass, kCentre);
         EXPECT_EQ(s.count(), 24);
     }},
    {"the dial lifted once it is in", kAtGlass, [](WatchStage& s) { expect_stays(s, "Dial", slot(0)); }},
};

class WatchOffScript : public ::testing::TestWithParam<Case> {};

TEST_P(WatchOffScript, TheLevelStillFinishes) {
    const Case& c = GetParam();
    WatchStage s;
    ASSERT_TRUE(s.loaded);
    const std::vector<Step> steps = script();
    for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
        if (k == c.before) c.move(s);
        steps[static_cast<std::size_t>(k)](s);
    }
    EXPECT_TRUE(s.completed()) << c.name;
    EXPECT_EQ(s.count(), 25);
}

INSTANTIATE_TEST_SUITE_P(Watch, WatchOffScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test_support::param_name(info.param.name); });

}  // namespace
