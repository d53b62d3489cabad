// Off-script moves on the drone camera level, each played inside the real walkthrough through real input:
// the level must still reach its panel at 26, with refused drops back home and fitted parts left in place.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/level_state.h"
#include "common/off_script.h"
#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "game/flow/changescene.h"
#include "game/flow/counter.h"
#include "game/levels/levelkit.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

using engine::GameObject;

const std::string kRoot = "Levels/DroneCamera/";

using off_script::Case;

engine::Vec3 where(platform::Harness& h, const std::string& path) { return h.get(kRoot + path).position(); }

const Case kCases[] = {
    // Before the mends the spare counted: 25 -> 26 -> 27 within the sparkles' delay, the end never came.
    {"SpareReceiverJustBeforeTheTopShell", "drag Levels/DroneCamera/Stage/TopShell",
     "drag Levels/DroneCamera/Stage/SpareReceiver Levels/DroneCamera/Stage/Slots/SlotSpareReceiver", "",
     [](platform::Harness& h) {
         EXPECT_FALSE(game::level::settled(&h.get(kRoot + "Stage/SpareReceiver"))) << "refused, back on the rack";
     }},
    // The spare fills the receiver spot first: it counts once, the second receiver stays on the rack.
    {"SpareReceiverFillsTheReceiverSpot", "drag Levels/DroneCamera/Stage/Receiver ",
     "drag Levels/DroneCamera/Stage/SpareReceiver Levels/DroneCamera/Stage/Slots/SlotSpareReceiver\nwait 0.8", "",
     [](platform::Harness& h) {
         EXPECT_TRUE(game::level::settled(&h.get(kRoot + "Stage/SpareReceiver")));
         EXPECT_FALSE(game::level::settled(&h.get(kRoot + "Stage/Receiver"))) << "refused: the spot is full";
         EXPECT_GT(where(h, "Stage/Receiver").x, 3.0f) << "back on the rack";
     }},
    // A fitted part picked up again and dropped on its own slot: it stays fitted and counts nothing.
    {"FittedPartDroppedAgain", "drag Levels/DroneCamera/Stage/EscFront ",
     "drag Levels/DroneCamera/Stage/EscRear Levels/DroneCamera/Stage/Slots/SlotEscRear\n"
     "drag Levels/DroneCamera/Stage/EscRear Levels/DroneCamera/Stage/Slots/SlotEscFront",
     "", [](platform::Harness& h) {
         const engine::Vec3 fitted = where(h, "Stage/EscRear"), slot = where(h, "Stage/Slots/SlotEscRear");
         EXPECT_NEAR(fitted.x, slot.x, 0.05f);
         EXPECT_NEAR(fitted.y, slot.y, 0.05f);
     }},
    // A broken part in the tray dropped on the tray again.
    {"TrayedPartDroppedAgain", "drag Levels/DroneCamera/Broken/BoardBurnt",
     "drag Levels/DroneCamera/Broken/CameraCracked Levels/DroneCamera/Tools/Tray\nwait 0.2", "", nullptr},
    // The last two frame parts within one sparkles' delay: both checks read 25, the top shell shows once.
    {"LastTwoFramePartsAtOnce", "drag Levels/DroneCamera/Stage/PropRearLeft",
     "drag Levels/DroneCamera/Stage/PropRearLeft Levels/DroneCamera/Stage/Slots/SlotPropRearLeft\n"
     "drag Levels/DroneCamera/Stage/PropFrontLeft Levels/DroneCamera/Stage/Slots/SlotPropFrontLeft\nwait 1",
     "wait 0.3", nullptr},
};

class DroneOffScript : public ::testing::TestWithParam<Case> {};

TEST_P(DroneOffScript, TheLevelStillFinishes) {
    off_script::expect_level_finishes("drone", GetParam(), [](platform::Harness& h) {
        EXPECT_EQ(level_state::count(h.world(), "Levels/DroneCamera"), 26);
    });
}

INSTANTIATE_TEST_SUITE_P(Moves, DroneOffScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
