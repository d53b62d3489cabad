// Off-script moves on the game console level, each played inside the real walkthrough through real input:
// the level must still reach its panel with every count at its end, refused drops back home.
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
#include "engine/physics/box_collider2d.h"
#include "game/levels/levelkit.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace {

using engine::GameObject;

const std::string kRoot = "Levels/GameConsole/";

using off_script::Case;

bool collider_on(platform::Harness& h, const std::string& path) {
    auto* c = h.get(kRoot + path).get_component<engine::BoxCollider2D>();
    return c && c->enabled();
}

#define S2 "Levels/GameConsole/Stage2/"
#define S1 "Levels/GameConsole/Stage1/"

const Case kCases[] = {
    // Before the mends the washed face kept its collider over the buttons: none could be picked up.
    {"DirtRubbedByAFingerBeforeTheWash", "drag " S2 "Shower",
     "rub " S2 "DirtLeft 5\nrub " S2 "DirtScreen 5\nrub " S2 "DirtRight 5\nwait 2.5", "drag " S2 "Buttons/Dpad",
     [](platform::Harness& h) {
         EXPECT_FALSE(collider_on(h, "Stage2/Wet")) << "the washing ended with the dirt";
         EXPECT_FALSE(h.get(kRoot + "Stage2/Shower").active_self()) << "the shower left";
         EXPECT_GT(h.get(kRoot + "Stage2/Sponge").local_position().x, 10.0f) << "no brush for clean areas";
     }},
    // One area rubbed before the wash: the brush still comes for the other two.
    {"OneAreaRubbedBeforeTheWash", "drag " S2 "Shower", "rub " S2 "DirtLeft 5", "", nullptr},
    // The last two new parts within one landing: both landings find 8, stage 1 ends once.
    {"LastTwoNewPartsAtOnce", "drag " S1 "PartsHolder/Memory",
     "drag " S1 "PartsHolder/Memory " S1 "Places/Empty2\ndrag " S1 "PartsHolder/Wifi " S1 "Places/Empty\nwait 3.2",
     "drag " S2 "Shower", nullptr},
    // A broken part in the tray dropped on the tray again.
    {"TrayedPartDroppedAgain", "drag " S1 "Broken/Memory", "drag " S1 "Broken/Wifi " S1 "Tray\nwait 0.2", "",
     nullptr},
    // Two broken buttons out of order and at once, then the first again: the second one's landing opens
    // the first one's collider again (the next slot), and it must still count once.
    {"BrokenButtonsOutOfOrder", "drag " S2 "Buttons/Dpad",
     "drag " S2 "Buttons/A " S2 "Basket\ndrag " S2 "Buttons/Dpad " S2 "Basket\nwait 0.8\ndrag " S2 "Buttons/A " S2
     "Basket\nwait 0.8",
     "", nullptr},
    // The last two new buttons at once: both checks find 10, the holder leaves once.
    {"LastTwoNewButtonsAtOnce", "drag " S2 "ButtonHolder/Select",
     "drag " S2 "ButtonHolder/Select " S2 "Places/Select\ndrag " S2 "ButtonHolder/Start " S2 "Places/Start\nwait 1.9",
     "wait 4", nullptr},
};

#undef S1
#undef S2

class ConsoleOffScript : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleOffScript, TheLevelStillFinishes) {
    off_script::expect_level_finishes("console", GetParam(), [](platform::Harness& h) {
        EXPECT_EQ(level_state::count(h.world(), "Levels/GameConsole", "parts"), 8);
        EXPECT_EQ(level_state::count(h.world(), "Levels/GameConsole", "masks"), 3);
        EXPECT_EQ(level_state::count(h.world(), "Levels/GameConsole", "buttons"), 10);
    });
}

INSTANTIATE_TEST_SUITE_P(Moves, ConsoleOffScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
