// Moves off the phone's script, each made through the real input path at one point of the walkthrough:
// whatever the step in play does not take goes back, a part that is in stays in, the spare counts nothing,
// and the level still finishes with the script played on afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/param_names.h"
#include "common/off_script.h"
#include "phone_stage.h"

using namespace phone_test;

namespace {

// Plays the whole phone level once per case and slips one wrong or early move in before a chosen
// step. The walkthrough is a list of steps, a case holds an index into it, and both run on one
// fresh stage. The move checks its own result at once; the end of the run shows that it neither
// blocked the level nor changed the final count.
const std::string kBattery = "Phone/Front/Battery";
const std::string kBay = "Phone/Targets/BatteryBay";
const std::string kCamera = "Phone/CameraDock/CameraNew";
const std::string kSocket = "Phone/Targets/CameraSocket";
const std::string kTray = "Phone/Tools/Tray";
const std::string kSpare = PhoneStage::part(8);

// The walkthrough, one player step after another.
using Step = std::function<void(PhoneStage&)>;
std::vector<Step> script() {
    std::vector<Step> steps{
        [](PhoneStage& s) { s.open_glass(); },
        [](PhoneStage& s) { s.fit_battery(); },
        [](PhoneStage& s) { s.clean_all(); },
        [](PhoneStage& s) { s.tap_camera(); },
        [](PhoneStage& s) {
            // replace_camera() would tap the broken camera again, which the step before has done,
            // so the drop is made here directly.
            s.carry(kCamera, kSocket);
            s.seconds(1.6);
        },
        [](PhoneStage& s) {
            s.empty_board();
            s.seconds(2.1);  // the tray leaves, the holder comes
        },
    };
    // Parts 0 to 7 are a step each, so a move can fall between two of them; part 8, the spare, is
    // left out.
    for (int i = 0; i < 8; ++i) steps.push_back([i](PhoneStage& s) { s.fit_parts(i, i + 1); });
    steps.push_back([](PhoneStage& s) {
        s.seconds(2.2);  // the holder leaves, the closing piece comes
        s.carry("Phone/NewScreen", PhoneStage::slot(4));
        // Completion shows 1.5 s after the closing piece's jump of about 0.5 s, so 2.2 s covers
        // both.
        s.seconds(2.2);
    });
    return steps;
}
// Indexes into script(), so the order must match it: six steps precede the parts, which puts the
// first part at 6, the seventh at 12, the eighth at 13 and the closing step at 14.
enum At { kAtGlass, kAtBattery, kAtClean, kAtCameraTap, kAtCameraFit, kAtBoard, kAtFirstPart, kAtSeventhPart = kAtFirstPart + 6, kAtEighthPart, kAtClose };

using off_script::expect_refused;
using off_script::expect_stays;

struct Case {
    const char* name;
    int before;  // the script step the move is made before
    std::function<void(PhoneStage&)> move;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"the battery before the glass is off", kAtGlass,
     [](PhoneStage& s) {
         EXPECT_FALSE(s.collider_on(kBattery)) << "it waits out of reach";
         EXPECT_FALSE(s.collider_on(kCamera));
     }},
    {"the battery lifted once it is in", kAtClean, [](PhoneStage& s) { expect_stays(s, kBattery, kSocket); }},
    {"the new camera onto the battery bay", kAtCameraFit,
     [](PhoneStage& s) {
         EXPECT_FALSE(s.collider_on(kBay)) << "the bay is spent once the battery is in";
         expect_refused(s, kCamera, kBay);
         // One for the battery and three for the cleaned areas; tapping the glass and the camera
         // adds nothing.
         EXPECT_EQ(s.count(), 4);
     }},
    {"a broken piece taken out of the tray again", kAtFirstPart,
     [](PhoneStage& s) { expect_stays(s, PhoneStage::piece(0), PhoneStage::slot(0)); }},
    {"a new part onto the tray's place", kAtFirstPart, [](PhoneStage& s) { expect_refused(s, PhoneStage::part(0), kTray); }},
    {"the spare fitted first", kAtFirstPart,
     [](PhoneStage& s) {
         s.carry(kSpare, PhoneStage::slot(8));
         EXPECT_EQ(s.count(), 13) << "a spare is no step";
         s.seconds(0.6);
         EXPECT_EQ(s.at(kSpare).parent(), &s.at(PhoneStage::slot(8)));
         expect_stays(s, kSpare, PhoneStage::slot(8));
     }},
    {"a fitted part lifted and set back", kAtFirstPart + 1,
     [](PhoneStage& s) { expect_stays(s, PhoneStage::part(0), PhoneStage::slot(0)); }},
    {"the spare while the seventh part still jumps", kAtSeventhPart,
     [](PhoneStage& s) {
         s.carry(PhoneStage::part(6), PhoneStage::slot(6));
         s.seconds(0.3);
         s.carry(kSpare, PhoneStage::slot(8));
         EXPECT_EQ(s.count(), 20);
         // Time enough for the holder to start leaving if the spare had counted as the eighth
         // part.
         s.seconds(1.6);
         EXPECT_NEAR(s.at("Phone/Tools/Holder").local_position().x, 4.7f, 1e-3) << "the holder waits for the eighth";
     }},
    {"the last two parts in quick succession", kAtSeventhPart,
     [](PhoneStage& s) {
         s.carry(PhoneStage::part(6), PhoneStage::slot(6));
         s.carry(PhoneStage::part(7), PhoneStage::slot(7));
         // The script then plays both parts again; they are already in, so the final count must
         // still be 21.
         EXPECT_EQ(s.count(), 21);
     }},
    {"the closing piece onto another slot", kAtClose,
     [](PhoneStage& s) {
         // The move runs before the closing step's own wait, so it must itself let the closing
         // piece arrive.
         s.seconds(2.2);
         expect_refused(s, "Phone/NewScreen", PhoneStage::slot(8));
     }},
};

class PhoneOffScript : public ::testing::TestWithParam<Case> {};

TEST_P(PhoneOffScript, TheLevelStillFinishes) {
    const Case& c = GetParam();
    PhoneStage s;
    ASSERT_TRUE(s.loaded);
    const std::vector<Step> steps = script();
    for (int k = 0; k < static_cast<int>(steps.size()); ++k) {
        if (k == c.before) c.move(s);
        steps[static_cast<std::size_t>(k)](s);
    }
    EXPECT_TRUE(s.at("LevelComplete").active_self()) << c.name;
    // Battery 1, areas 3, camera 1, broken pieces 8 and new parts 8 make 21.
    EXPECT_EQ(s.count(), 21) << "eight parts, the spare not counted";
}

INSTANTIATE_TEST_SUITE_P(Phone, PhoneOffScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test_support::param_name(info.param.name); });

}  // namespace
