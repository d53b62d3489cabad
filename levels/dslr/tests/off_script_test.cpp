// Moves off the DSLR camera's script, each made through the real input path at one point of the
// walkthrough: nothing under the closed cover can be rubbed, picked up or tapped; whatever the step in play
// does not take goes back; a part that is in stays in; and the level still finishes with the script played
// on afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/param_names.h"
#include "common/off_script.h"
#include "dslr_stage.h"
#include "game/mask/QuorinMasking.h"

using namespace dslr_test;
using engine::Vec3;

namespace {

using Step = DslrStage::Step;

float painted(DslrStage& s, int m) { return s.at(mask(m)).get_component<game::QuorinMasking>()->TotalPainted; }

using off_script::expect_refused;
using off_script::expect_stays;

struct Case {
    const char* name;
    Step before;  // the step the move is made before
    std::function<void(DslrStage&)> move;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    // ---- no blind steps: the front is still on (a touch on it once the lens is in takes it off) ----
    {"both masks rubbed with the front on", Step::Lens,
     [](DslrStage& s) {
         s.rub(mask(0), 3);
         s.rub(mask(1), 3);
         EXPECT_EQ(s.masks(), 0);
         EXPECT_EQ(painted(s, 0), 0.0f) << "no dust comes off under the cover";
         EXPECT_EQ(painted(s, 1), 0.0f);
     }},
    {"a broken button pulled with the front on", Step::Lens,
     [](DslrStage& s) {
         // Rubbing where the dust lies must not clean it, bring the tray and free the buttons beneath.
         s.rub(mask(0), 3);
         s.rub(mask(1), 3);
         s.seconds(2.1);
         EXPECT_FALSE(s.collider_on(broken(0)));
         expect_stays(s, broken(0), kTrayTarget);
     }},
    {"a mask rubbed with the new lens in and the front still on", Step::Cover,
     [](DslrStage& s) {
         EXPECT_FALSE(s.at(mask(0)).get_component<game::QuorinMasking>()->enabled());
         EXPECT_FALSE(s.at(mask(1)).get_component<game::QuorinMasking>()->enabled());
     }},
    {"the second mask rubbed before the first", Step::Masks,
     [](DslrStage& s) {
         s.rub(mask(1), 2);
         EXPECT_EQ(s.masks(), 0);
     }},
    // ---- drops the step in play does not take ----
    {"a broken button taken out of the tray again", Step::OldScrews,
     [](DslrStage& s) { expect_stays(s, broken(0), kTrayTarget); }},
    {"the screwdriver onto the last screw first", Step::OldScrews,
     [](DslrStage& s) { expect_refused(s, kDriver, old_screw(2)); }},
    {"the screwdriver onto an undone screw", Step::Cap,
     [](DslrStage& s) {
         // The screws are out and the screwdriver has gone: whatever is dropped where they were counts nothing.
         s.carry(kDriver, old_screw(0));
         s.carry(kDriver, old_screw(2));
         s.seconds(0.6);
         EXPECT_EQ(s.count(), 17);
     }},
    {"the last part before its turn", Step::OldScrews,
     [](DslrStage& s) {
         EXPECT_FALSE(s.collider_on(kLastPart)) << "it waits out of reach";
         s.carry(kLastPart, old_screw(0));
         s.seconds(0.6);
         EXPECT_EQ(s.count(), 14);
     }},
    {"a new button lifted and set back", Step::Cell,
     [](DslrStage& s) { expect_stays(s, fresh(0), slot(0)); }},
    {"a new screw set twice", Step::Tightening,
     [](DslrStage& s) {
         expect_stays(s, new_screw(2), hole(0));
         expect_stays(s, new_screw(0), hole(2));
     }},
    {"the screwdriver onto the last part's place after the last turn", Step::LastPart,
     [](DslrStage& s) {
         s.carry(kDriver, kLastTarget);
         s.seconds(0.6);
         EXPECT_EQ(s.count(), 39) << "the screwdriver has left; only the last part finishes";
     }},
    // ---- quick drops while the previous one still lands ----
    {"the last two new buttons in quick succession", Step::NewButtons,
     [](DslrStage& s) {
         s.play_new_buttons(0, 12);
         s.carry(fresh(12), slot(12));
         s.carry(fresh(13), slot(13));
         EXPECT_EQ(s.count(), 32);
         s.seconds(0.6);
         EXPECT_TRUE(s.at(kCell).active_self()) << "the cell part comes once both have landed";
     }},
    {"a broken button pulled out of turn", Step::Buttons, [](DslrStage& s) { expect_stays(s, broken(1), kTrayTarget); }},
};

class DslrOffScript : public ::testing::TestWithParam<Case> {};

TEST_P(DslrOffScript, TheLevelStillFinishes) {
    const Case& c = GetParam();
    DslrStage s;
    ASSERT_TRUE(s.loaded);
    const std::function<void()> steps[] = {
        [&] { s.play_lens(); },          [&] { s.play_cover(); },      [&] { s.play_masks(); },
        [&] { s.play_buttons(); },       [&] { s.play_old_screws(); }, [&] { s.play_cap(); },
        [&] { s.play_new_buttons(); },
        [&] { s.play_cell(); },          [&] { s.play_new_screws(); }, [&] { s.play_tightening(); },
        [&] {
            ASSERT_TRUE(s.drop_on(kLastPart, kLastTarget));
            s.seconds(2.6);
        }};
    for (int k = 0; k <= static_cast<int>(Step::LastPart); ++k) {
        if (k == static_cast<int>(c.before)) c.move(s);
        steps[k]();
    }
    EXPECT_TRUE(s.at("LevelComplete").active_self()) << c.name;
    EXPECT_EQ(s.count(), 40);
}

INSTANTIATE_TEST_SUITE_P(Dslr, DslrOffScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test_support::param_name(info.param.name); });

}  // namespace
