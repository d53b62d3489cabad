// Off the walkthrough: moves a player may make out of order in the calculator level, played through the
// real input path on the level's own scene file. A drop the step in hand does not take goes back and counts
// nothing, a check acts once on the step it was scheduled for, and whatever was fitted or thrown into a tray
// stays put; every case then plays on to the level-complete panel, brought by the last tightening.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "calculator_stage.h"
#include "engine/anim/animator.h"
#include "game/flow/changescene.h"
#include "game/tools/DragTool.h"

using calculator_test::CalculatorStage;
using calculator_test::kS3;
using engine::GameObject;
using engine::Vec3;

namespace {

const std::string kLid = kS3 + "Lid";
const std::string kCompartment = kS3 + "Compartment";
const std::string kDriver = kS3 + "Tools/Screwdriver";
const std::string kSecondDriver = kS3 + "Tools/SecondScrewdriver";

// The back's steps, split where the cases step off the path.
void up_to_the_back(CalculatorStage& s) {
    s.stage_one();
    s.stage_two();
    s.clean_back();
}
void cover_aside(CalculatorStage& s) {
    s.carry(kS3 + "Cover", kS3 + "CapPlace");
    s.seconds(1.6);
}
void old_cells_out(CalculatorStage& s) {
    s.carry(kS3 + "OldCells/Left", kS3 + "Tray");
    s.seconds(0.6);
    s.carry(kS3 + "OldCells/Right", kS3 + "Tray");
    s.seconds(2.7);  // the tray leaves, the new cells come
}
void new_cells_in(CalculatorStage& s) {
    s.carry("NewCell", kCompartment);
    s.seconds(0.6);
    s.carry("NewCell1", kCompartment);
    s.seconds(1.7);
}
void up_to_the_new_cells(CalculatorStage& s) {
    up_to_the_back(s);
    s.unscrew();
    cover_aside(s);
    old_cells_out(s);
}
// From the lid on to the panel: the panel must come from the last tightening, not before it.
void close_and_finish(CalculatorStage& s) {
    s.close_lid();
    s.place_closing_screws();
    s.tighten(3);
    s.seconds(4.0);
    ASSERT_FALSE(s.at("LevelComplete").active_self());
    ASSERT_TRUE(s.drop_on(kSecondDriver, kCompartment));
}

// A drop that goes back: not taken, the count unmoved, and the tool home with its collider on again.
::testing::AssertionResult refused(CalculatorStage& s, const std::string& tool, const std::string& target) {
    const Vec3 home = s.at(tool).position();
    const int before = s.count();
    if (s.drop_on(tool, target)) return ::testing::AssertionFailure() << tool << " was taken by " << target;
    s.seconds(0.6);
    const Vec3 now = s.at(tool).position();
    if (s.count() != before)
        return ::testing::AssertionFailure() << "the count moved to " << s.count();
    if (std::abs(now.x - home.x) > 1e-3f || std::abs(now.y - home.y) > 1e-3f)
        return ::testing::AssertionFailure() << tool << " did not go back";
    if (!s.collider_on(tool)) return ::testing::AssertionFailure() << tool << " cannot be picked up again";
    return ::testing::AssertionSuccess();
}

struct OffScript {
    const char* name;
    std::function<void(CalculatorStage&)> before;  // up to the moment of the move
    std::function<void(CalculatorStage&)> move;    // the move and what it must leave
    std::function<void(CalculatorStage&)> rest;    // on to the last tightening
};

void PrintTo(const OffScript& c, std::ostream* os) { *os << c.name; }

class OffScriptMoves : public ::testing::TestWithParam<OffScript> {};

TEST_P(OffScriptMoves, TheLevelStillFinishes) {
    const OffScript& c = GetParam();
    CalculatorStage s;
    // The skip offer's own timer would end the level by itself on this long a play.
    game::changescene::instance->skipOfferInterval = 3600;
    c.before(s);
    {
        SCOPED_TRACE("the move");
        c.move(s);
    }
    c.rest(s);
    EXPECT_EQ(s.count(), 16);
    EXPECT_TRUE(s.harness.run_until([&] { return s.at("LevelComplete").active_self(); }, 5.5));
}

INSTANTIATE_TEST_SUITE_P(
    Calculator, OffScriptMoves,
    ::testing::Values(
        // The new lid is there to take from the fourth screw on; over the old cells' place it is refused,
        // and so is a closing screw, whose holder has not come: the cells then count 7 and 8, their holder
        // leaves, and the lid, the screws and the second screwdriver follow.
        OffScript{"LidBeforeTheNewCellsThenAClosingScrew", up_to_the_new_cells,
                  [](CalculatorStage& s) {
                      ASSERT_EQ(s.count(), 6);
                      EXPECT_TRUE(refused(s, kLid, kCompartment));
                      EXPECT_TRUE(refused(s, "ClosingScrew0", kCompartment));
                      EXPECT_FALSE(s.hint(22)) << "no closing screws before the lid";
                      s.carry("NewCell", kCompartment);
                      EXPECT_EQ(s.count(), 7);
                      s.seconds(0.6);
                      s.carry("NewCell1", kCompartment);
                      EXPECT_EQ(s.count(), 8);
                      s.seconds(1.7);
                      EXPECT_GT(s.at(kS3 + "CellHolder").local_position().x, 20.0f) << "the holder left";
                      EXPECT_TRUE(s.hint(21));
                  },
                  close_and_finish},
        OffScript{"ClosingScrewOverTheCellsBeforeTheLid",
                  [](CalculatorStage& s) {
                      up_to_the_new_cells(s);
                      new_cells_in(s);
                  },
                  [](CalculatorStage& s) {
                      EXPECT_TRUE(refused(s, "ClosingScrew0", kCompartment));
                      EXPECT_TRUE(s.collider_on(kLid));
                  },
                  close_and_finish},
        // Both "cap" pieces are free after the fourth screw; only the old cover goes aside.
        OffScript{"LidOntoTheCoversPlace",
                  [](CalculatorStage& s) {
                      up_to_the_back(s);
                      s.unscrew();
                  },
                  [](CalculatorStage& s) {
                      EXPECT_TRUE(refused(s, kLid, kS3 + "CapPlace"));
                      EXPECT_FALSE(s.collider_on(kS3 + "OldCells/Left")) << "the cells stay under the cover";
                  },
                  [](CalculatorStage& s) {
                      cover_aside(s);
                      EXPECT_TRUE(refused(s, kLid, kS3 + "CapPlace")) << "nor after the cover";
                      old_cells_out(s);
                      new_cells_in(s);
                      close_and_finish(s);
                  }},
        // A new cell carried over the tray on its way in is not an old cell.
        OffScript{"NewCellIntoTheTray",
                  [](CalculatorStage& s) {
                      up_to_the_back(s);
                      s.unscrew();
                      cover_aside(s);
                  },
                  [](CalculatorStage& s) { EXPECT_TRUE(refused(s, "NewCell", kS3 + "Tray")); },
                  [](CalculatorStage& s) {
                      old_cells_out(s);
                      new_cells_in(s);
                      close_and_finish(s);
                  }},
        // Back on the screw that is already falling away, the screwdriver is not taken again.
        OffScript{"ScrewdriverOnTheScrewAlreadyOut",
                  [](CalculatorStage& s) {
                      up_to_the_back(s);
                      s.carry(kDriver, kS3 + "Screws/Screw0");
                      s.seconds(3.1);
                  },
                  [](CalculatorStage& s) {
                      ASSERT_TRUE(s.collider_on(kDriver));
                      s.seconds(1.0);  // back at rest; the screw is still on its way down
                      EXPECT_TRUE(refused(s, kDriver, kS3 + "Screws/Screw0"));
                      EXPECT_TRUE(s.collider_on(kS3 + "Screws/Screw1"));
                  },
                  [](CalculatorStage& s) {
                      for (int i = 1; i < 4; ++i) {
                          s.carry(kDriver, kS3 + "Screws/Screw" + std::to_string(i));
                          s.seconds(4.1);
                      }
                      cover_aside(s);
                      old_cells_out(s);
                      new_cells_in(s);
                      close_and_finish(s);
                  }},
        // The second screwdriver dropped the moment it arrives: the check its arrival scheduled finds the
        // first closing screw still turning, and the turn lasts its three seconds.
        OffScript{"SecondScrewdriverAsSoonAsItComes",
                  [](CalculatorStage& s) {
                      up_to_the_new_cells(s);
                      new_cells_in(s);
                      s.close_lid();
                      for (int i = 0; i < 4; ++i) {
                          s.carry("ClosingScrew" + std::to_string(i), kCompartment);
                          s.seconds(0.6);
                      }
                      ASSERT_TRUE(s.harness.run_until([&] { return s.collider_on(kSecondDriver); }, 3));
                  },
                  [](CalculatorStage& s) {
                      ASSERT_TRUE(s.drop_on(kSecondDriver, kCompartment));
                      EXPECT_EQ(s.count(), 13);
                      auto& screw = s.at("ClosingScrew0");
                      s.seconds(2.0);
                      EXPECT_TRUE(screw.get_component<engine::Animator>()->enabled()) << "cut short";
                      EXPECT_FALSE(s.collider_on(kSecondDriver));
                      s.seconds(1.5);
                      EXPECT_FALSE(screw.get_component<engine::Animator>()->enabled());
                      EXPECT_TRUE(s.hint(15));
                      s.seconds(1.0);
                  },
                  [](CalculatorStage& s) {
                      s.tighten(2);
                      s.seconds(4.0);
                      ASSERT_FALSE(s.at("LevelComplete").active_self());
                      ASSERT_TRUE(s.drop_on(kSecondDriver, kCompartment));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The last fitting of the first stage switches the collider of the part it fitted on again (the stage uses
// it later); the part stays where it was fitted all the same.
TEST(CalculatorOffScript, TheLastNewPartOfTheCaseCannotBePickedUpAgain) {
    CalculatorStage s;
    s.pull_parts();
    s.fit_parts(4);
    const std::string part = CalculatorStage::new_part(4);
    s.carry(part, CalculatorStage::target(4));
    s.seconds(0.55);
    ASSERT_TRUE(s.collider_on(part)) << "switched on again";
    GameObject& o = s.at(part);
    const Vec3 at = o.position();
    s.press(s.grip(part));
    EXPECT_FALSE(o.get_component<game::DragTool>()->isColide) << "picked up";
    s.move(at + Vec3{1.5f, 1.0f, 0});
    s.release();
    s.frames(2);
    EXPECT_NEAR(o.position().x, at.x, 1e-3f);
    EXPECT_NEAR(o.position().y, at.y, 1e-3f);
}

}  // namespace
