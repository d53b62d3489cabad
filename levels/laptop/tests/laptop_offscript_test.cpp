// Moves off the walkthrough's path, through the real input path: each one is either refused (the part goes
// back and nothing counts) or finds a part already in place for good (it cannot be picked up), and the
// level still plays on to its panel.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/box_collider2d.h"
#include "game/levels/levelkit.h"
#include "laptop_stage.h"

using engine::Vec3;
using laptop_test::kParts;
using laptop_test::LaptopStage;

namespace {

// The level in the order it is played; each phase waits until what it started is over.
enum Phase { kScreen, kDust, kKeysOut, kKeysIn, kScrewsOut, kCover, kPartsOut, kPartsIn, kNewScrews, kEnd };

std::string new_key(int k) { return "Keyboard/KeyHolder/NewKey" + std::to_string(k); }
std::string socket(int k) { return "Keyboard/Socket" + std::to_string(k); }

// The four new screws, from the one the count has reached.
void tighten(LaptopStage& s) {
    for (int k = s.count() - 53; k < 4; ++k) {
        s.drag("Tools/Driver/Screwdriver", "ScrewTargets/Target" + std::to_string(k));
        s.seconds(4.2);
    }
    s.seconds(1.6);
}

void play(LaptopStage& s, Phase from, Phase to) {
    const std::function<void()> phases[] = {
        [&] { s.fit_screen(); }, [&] { s.clean(); },     [&] { s.keys_out(); },  [&] { s.keys_in(); },
        [&] { s.unscrew(); },    [&] { s.open_up(); },   [&] { s.parts_out(); }, [&] { s.parts_in(); },
        [&] { tighten(s); },
    };
    for (int p = from; p < to; ++p) phases[p]();
}

enum class Then {
    Refused,  // the part goes back where it was picked up; the count stays
    Settled,  // the part does not come off at all; the count stays
};

struct OffScript {
    const char* name;
    Phase played;                         // phases played before
    std::function<void(LaptopStage&)> lead_in;  // what of the next phase is played before the move
    const char* part;
    const char* via;  // where the part is carried first (null: straight to the target)
    const char* target;
    Then then;
    Phase resume;  // where the walkthrough goes on after the move
};

void fit_all_keys_quickly(LaptopStage& s) {
    for (int k = 0; k < 10; ++k) {
        s.drag(new_key(k), socket(k));
        if (k < 9) s.seconds(0.7);
    }
}

void parts_out_but_the_wait(LaptopStage& s) {
    for (const char* p : kParts) {
        s.drag(std::string("Underside/Inside/Broken") + p, "Tools/PartTray");
        s.seconds(0.7);
    }
}

void first_screw_tightened(LaptopStage& s) {
    s.drag("Tools/Driver/Screwdriver", "ScrewTargets/Target0");
    s.seconds(4.2);
}

// Up to the wipe that clears the last spot; the tray is still on its way.
void all_dust_wiped(LaptopStage& s) {
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6 && s.count() < 7; ++j) s.wipe(k, 1);
}

void screen_ready(LaptopStage& s) {
    s.tap("Cracked/CrackedScreen");
    s.seconds(2.2);
}

const OffScript kCases[] = {
    // The landings of keys six to ten switch the sixth key's collider back on: right after the tenth it
    // was lifted and set back, the count went 26, 27, 28 before either landing ran, and the laptop never
    // turned over.
    {"AFittedKeyLiftedAndSetBackRightAfterTheTenth", kKeysIn, fit_all_keys_quickly, "Keyboard/KeyHolder/NewKey5",
     "Keyboard/Socket0", "Keyboard/Socket5", Then::Settled, kScrewsOut},
    // The last broken part's collider comes back on when it lands; it stays in the tray as it leaves.
    {"TheLastBrokenPartLiftedOutOfTheLeavingTray", kPartsOut, parts_out_but_the_wait,
     "Underside/Inside/BrokenCoin", nullptr, "Underside/Inside/Slot0", Then::Settled, kPartsIn},
    // Each tightening switches the next fitted screw's collider on; dropped on the last slot it counted
    // as a new part and the screwdriver's steps read the wrong screw from then on.
    {"AFittedNewScrewLiftedOntoAnOpenSlot", kNewScrews, first_screw_tightened,
     "Tools/Driver/ScrewHolder/NewScrew1", nullptr, "Underside/Inside/Slot11", Then::Settled, kNewScrews},
    // Parts and trays waiting out of sight keep their colliders on; reached there they used to count as
    // the step's part (the battery as the first new part, the cloth's wipe of the screen slot as the
    // screen, the first key in the tray that has not come yet).
    {"TheWaitingBatteryOnAnOpenSlotBeforeItsStep", kPartsIn, nullptr, "Tools/BatteryFrame/Battery", nullptr,
     "Underside/Inside/Slot0", Then::Refused, kPartsIn},
    {"TheWaitingClothOnTheScreenSlotBeforeTheScreen", kScreen, screen_ready, "Tools/Cloth", nullptr,
     "Cracked/ScreenSlot", Then::Refused, kScreen},
    {"TheFirstBrokenKeyInTheTrayBeforeItHasCome", kDust, all_dust_wiped, "Keyboard/Key0", nullptr,
     "Keyboard/KeyTray", Then::Refused, kKeysOut},
    // The screwdriver comes back on its own before the new screws; the first screw target is open from
    // the first new part on.
    {"TheScrewdriverOnTheFirstNewScrewBeforeThePartsAreIn", kPartsIn, nullptr, "Tools/Driver/Screwdriver",
     nullptr, "ScrewTargets/Target0", Then::Refused, kPartsIn},
};

class LaptopOffScript : public ::testing::TestWithParam<OffScript> {};

TEST_P(LaptopOffScript, TheLevelStillFinishes) {
    const OffScript& c = GetParam();
    LaptopStage s;
    play(s, kScreen, c.played);
    if (c.lead_in) c.lead_in(s);
    const int before = s.count();
    auto& part = s.at(c.part);
    const Vec3 home = part.position();
    const engine::GameObject* parent = part.parent();

    if (c.via) {
        // Lifted out and set back: pressed, carried off its place and back onto the target.
        auto point = [&](const char* path) { return s.harness.screen_point(s.at(path)); };
        const engine::Vec2 from = point(c.part), via = point(c.via), to = point(c.target);
        s.harness.press(from);
        for (int k = 1; k <= 10; ++k) s.harness.move_to(from + (via - from) * (static_cast<float>(k) / 10));
        for (int k = 1; k <= 10; ++k) s.harness.move_to(via + (to - via) * (static_cast<float>(k) / 10));
        s.harness.release();
        s.frames(1);
    } else {
        s.drag(c.part, c.target);
    }
    EXPECT_EQ(s.count(), before) << "the move counts nothing";
    if (c.then == Then::Settled) {
        EXPECT_TRUE(game::level::settled(&part));
        EXPECT_EQ(part.parent(), parent) << "stays where it was fitted";
    }
    s.seconds(0.6);  // a refused part glides home in 0.5 s
    EXPECT_EQ(s.count(), before);
    if (c.then == Then::Refused) {
        EXPECT_NEAR(part.position().x, home.x, 1e-3);
        EXPECT_NEAR(part.position().y, home.y, 1e-3);
        EXPECT_TRUE(s.collider_on(c.part)) << "it can be picked up again";
    }

    s.seconds(6.5);  // whatever the last real step started is over
    play(s, c.resume, kEnd);
    EXPECT_TRUE(s.completed()) << "count " << s.count();
    EXPECT_EQ(s.count(), 57);
}

INSTANTIATE_TEST_SUITE_P(Laptop, LaptopOffScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });


// The cover flies off out of sight with its collider still on (a tap while it flies restarts the flight).
// Tapped again once the broken parts are out, it used to bring the parts tray back and open the first
// broken part in it again.
TEST(LaptopOffScriptTaps, TheFlownCoverTappedAgainOnceThePartsAreOutDoesNothing) {
    LaptopStage s;
    play(s, kScreen, kPartsIn);
    ASSERT_EQ(s.count(), 39);
    ASSERT_TRUE(s.collider_on("Underside/Cover"));
    const Vec3 tray = s.at("Tools/PartTray").position();
    s.tap("Underside/Cover");
    s.seconds(2.8);
    EXPECT_EQ(s.at("Tools/PartTray").position(), tray) << "the tray stays away";
    EXPECT_FALSE(s.hint(17));
    EXPECT_FALSE(s.collider_on("Tools/PartHolder/Frame/NewWifi"));
    EXPECT_EQ(s.count(), 39);
    play(s, kPartsIn, kEnd);
    EXPECT_TRUE(s.completed());
}

}  // namespace
