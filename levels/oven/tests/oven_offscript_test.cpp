// Off the walkthrough: moves a player may make out of order in the oven level, on the real gameplay scene
// through real input. A drop the step in hand does not take goes back and counts nothing; each case then
// plays the rest of the walkthrough to the level-complete panel.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>

#include "common/level_state.h"
#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/store/preferences.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"
#include "game/flow/counter.h"
#include "sdk/sdk.h"

namespace {

using engine::GameObject;

const std::string kRoot = "Levels/Oven/Stage/";

class OvenOffScript : public walkthrough::GameTest {
protected:
    // The walkthrough from the line that starts with `from` to its end.
    ::testing::AssertionResult play_on(const std::string& from) {
        return walkthrough::play_range(*h, walkthrough::file("oven"), from);
    }
    int count() const { return level_state::count(h->world(), "Levels/Oven"); }
    GameObject& get(const std::string& path) { return h->get(kRoot + path); }
};

// The drop goes back: nothing counts, and the part is home again with its collider on.
::testing::AssertionResult refused(platform::Harness& h, GameObject& part, GameObject& target) {
    const int before = level_state::count(h.world(), "Levels/Oven");
    const engine::Vec3 home = part.position();
    h.drag(part, target);
    h.seconds(0.7);
    const int now = level_state::count(h.world(), "Levels/Oven");
    if (now != before) return ::testing::AssertionFailure() << "the count moved to " << now;
    if (std::abs(part.position().x - home.x) > 1e-2f || std::abs(part.position().y - home.y) > 1e-2f)
        return ::testing::AssertionFailure() << part.path() << " did not go back";
    auto* c = part.get_component<engine::BoxCollider2D>();
    if (!c || !c->enabled()) return ::testing::AssertionFailure() << part.path() << " cannot be picked up again";
    return ::testing::AssertionSuccess();
}

struct OffScript {
    const char* name;
    const char* at;  // the walkthrough line the move comes before, and where the rest goes on from
    int count;       // the count when the move is made
    std::string part, target;
    std::string first_part = {}, first_target = {};  // a drop just before the move, when set
};

void PrintTo(const OffScript& c, std::ostream* os) { *os << c.name; }

class OvenOffScriptMoves : public OvenOffScript, public ::testing::WithParamInterface<OffScript> {};

TEST_P(OvenOffScriptMoves, IsRefusedAndTheLevelStillFinishes) {
    const OffScript& c = GetParam();
    ASSERT_TRUE(walkthrough::play(*h, walkthrough::file("oven"), c.at));
    if (!c.first_part.empty()) {
        h->drag(get(c.first_part), get(c.first_target));
        h->seconds(0.2);
    }
    ASSERT_EQ(count(), c.count);
    EXPECT_TRUE(refused(*h, get(c.part), get(c.target)));
    ASSERT_TRUE(play_on(c.at));
    auto* panel = game::changescene::instance->Levelcomplete.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(h->run_until([&] { return panel->active_in_hierarchy(); }, 5));
    EXPECT_EQ(count(), 22);
    EXPECT_EQ(h->world().prefs().get_int("LevelS10", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Oven, OvenOffScriptMoves,
    ::testing::Values(
        // The new knob waits in its holder beside the tray; the tray takes the broken items only.
        OffScript{"NewKnobIntoTheTray", "drag Levels/Oven/Stage/Closed/BrokenKnob", 4, "Tools/PartsHolder/NewKnob",
                  "Tools/Tray"},
        // The lamps lie free from the moment the door opens; the tray that left takes none of them.
        OffScript{"LampIntoTheTrayWhileUnscrewing",
                  "drag Levels/Oven/Stage/Open/Screwdriver Levels/Oven/Stage/Open/OldNut0", 8, "Open/Lamp1",
                  "Tools/Tray"},
        // The first lamp's place takes one lamp, whether the second comes after the first is in or while it
        // still moves in; the second goes back and fits the second place.
        OffScript{"SecondLampOnTheFirstPlace", "drag Levels/Oven/Stage/Open/Lamp2", 13, "Open/Lamp2",
                  "Open/LampPlace1"},
        OffScript{"SecondLampOnTheFirstPlaceAtOnce", "drag Levels/Oven/Stage/Open/Lamp1", 13, "Open/Lamp2",
                  "Open/LampPlace1", "Open/Lamp1", "Open/LampPlace1"},
        // A new nut goes into its hole only once the inner box is back in.
        OffScript{"NewNutBeforeTheBoxIsBack", "drag Levels/Oven/Stage/Open/InnerBox", 14, "Open/NutsHolder/NewNut0",
                  "Open/Hole0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
