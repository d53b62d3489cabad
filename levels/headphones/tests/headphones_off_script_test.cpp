// Off-script moves on the headphones level, each played inside the real walkthrough through real input:
// the level must still reach its panel at 14, refused drops back home and parts in place staying there.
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

const std::string kRoot = "Levels/Headphones/";

using off_script::Case;

#define HP "Levels/Headphones/"

const Case kCases[] = {
    // Before the mends the new part was taken at count 0 and counted: the worn parts' counts were all one
    // off and the holder never came.
    {"NewPartIntoTheTrayFirst", "drag " HP "Old/FoamLeft", "drag " HP "Holder/Port " HP "Tray\nwait 0.6", "",
     [](platform::Harness& h) {
         engine::GameObject& port = h.get(kRoot + "Places/Port/Port");
         EXPECT_TRUE(game::level::settled(&port)) << "fitted later, on its own place";
     }},
    // A worn part already in the tray dropped on the tray again.
    {"WornPartDroppedAgain", "drag " HP "Old/FoamRight", "drag " HP "Tray/FoamLeft " HP "Tray\nwait 0.2", "",
     nullptr},
    // A fitted part lifted and dropped on the next place.
    {"FittedPartDroppedAgain", "drag " HP "Holder/Driver",
     "drag " HP "Places/Port/Port " HP "Places/Driver\nwait 0.2", "", [](platform::Harness& h) {
         const engine::Vec3 fitted = h.get(kRoot + "Places/Port/Port").position();
         const engine::Vec3 place = h.get(kRoot + "Places/Port").position();
         EXPECT_NEAR(fitted.x, place.x, 0.1f);
         EXPECT_NEAR(fitted.y, place.y, 0.1f);
     }},
};

#undef HP

class HeadphonesOffScript : public ::testing::TestWithParam<Case> {};

TEST_P(HeadphonesOffScript, TheLevelStillFinishes) {
    off_script::expect_level_finishes("headphones", GetParam(), [](platform::Harness& h) {
        EXPECT_EQ(level_state::count(h.world(), "Levels/Headphones"), 14);
    });
}

INSTANTIATE_TEST_SUITE_P(Moves, HeadphonesOffScript, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
