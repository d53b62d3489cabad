// Look-alike parts that each fit one slot only: on every level that has them, played up to its fitting
// step through the real input, a part picked up lights the slot it fits and no other; carried on and let
// go away from every slot, it goes home and the glow goes out. A part whose slot another part has taken
// (the drone's spare receiver) lights nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/tools/SlotGlow.h"
#include "common/walkthrough.h"
#include "sdk/sdk.h"

namespace {

using engine::GameObject;

struct Carry {
    const char* part;  // below Levels/
    const char* glow;  // below Levels/; empty: none may glow
};

struct GlowCase {
    const char* device;
    const char* stop;  // play the walkthrough up to this line
    bool through;
    std::vector<Carry> carries;
};

const GlowCase kCases[] = {
    {"drone",
     "drag Levels/DroneCamera/Stage/EscRear",
     false,
     {{"DroneCamera/Stage/EscRear", "DroneCamera/Stage/Glows/SlotEscRear"},
      {"DroneCamera/Stage/EscFront", "DroneCamera/Stage/Glows/SlotEscFront"},
      {"DroneCamera/Stage/PropRearLeft", "DroneCamera/Stage/Glows/SlotPropRearLeft"},
      {"DroneCamera/Stage/SpareReceiver", "DroneCamera/Stage/Glows/SlotReceiver"}}},
    // Either receiver fills the one receiver spot: once the first is in, the spare lights nothing.
    {"drone",
     "drag Levels/DroneCamera/Stage/Receiver",
     true,
     {{"DroneCamera/Stage/SpareReceiver", ""}, {"DroneCamera/Stage/PropFrontLeft", "DroneCamera/Stage/Glows/SlotPropFrontLeft"}}},
    {"laptop",
     "drag Levels/Laptop/Keyboard/KeyHolder/NewKey0",
     false,
     {{"Laptop/Keyboard/KeyHolder/NewKey0", "Laptop/Keyboard/Glows/Socket0"},
      {"Laptop/Keyboard/KeyHolder/NewKey7", "Laptop/Keyboard/Glows/Socket7"}}},
    {"watch",
     "drag Levels/Watch/Inside/Holder/Part_jewel1",
     false,
     {{"Watch/Inside/Holder/Part_jewel1", "Watch/Inside/Glows/Slot2"},
      {"Watch/Inside/Holder/Part_jewel3", "Watch/Inside/Glows/Slot8"}}},
    {"dslr",
     "drag Levels/DslrCamera/Stage/Tools/Holder/NewParts/New0",
     false,
     {{"DslrCamera/Stage/Tools/Holder/NewParts/New0", "DslrCamera/Stage/Glows/Slot0"},
      {"DslrCamera/Stage/Tools/Holder/NewParts/New12", "DslrCamera/Stage/Glows/Slot12"}}},
    {"headphones",
     "drag Levels/Headphones/Holder/FoamLeft",
     false,
     {{"Headphones/Holder/FoamLeft", "Headphones/Glows/FoamLeft"}}},
};

class SlotGlowTest : public ::testing::TestWithParam<GlowCase> {};

// Every glow of the level's SlotGlow that shows now, by path.
std::vector<std::string> shown(engine::World& w) {
    std::vector<std::string> out;
    for (auto* g : w.find_components<game::SlotGlow>())
        for (const auto& ref : g->glows)
            if (const GameObject* o = ref.get(); o && o->active_in_hierarchy()) out.push_back(o->path());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

TEST_P(SlotGlowTest, TheCarriedPartLightsItsOwnSlotOnly) {
    const GlowCase& c = GetParam();
    walkthrough::register_types_once();
    platform::Harness h;
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file(c.device), c.stop, c.through));
    h.seconds(2);  // whatever the last drop set going has landed
    EXPECT_TRUE(shown(h.world()).empty()) << "nothing carried, nothing glows";

    for (const Carry& k : c.carries) {
        SCOPED_TRACE(k.part);
        GameObject& part = h.get(std::string("Levels/") + k.part);
        const engine::Vec2 from = h.screen_point(part);
        // Somewhere no slot is: straight down to the bottom edge, below the holders.
        const engine::Vec2 away{from.x, 12};
        h.press(from);
        h.move_to({from.x + 8, from.y + 8});
        const std::vector<std::string> lit = shown(h.world());
        if (*k.glow) {
            EXPECT_EQ(lit, std::vector<std::string>{std::string("Levels/") + k.glow});
        } else {
            EXPECT_TRUE(lit.empty()) << lit.front();
        }
        for (int s = 1; s <= 10; ++s)
            h.move_to({from.x + (away.x - from.x) * s / 10.0f, from.y + (away.y - from.y) * s / 10.0f});
        if (*k.glow) {
            EXPECT_EQ(shown(h.world()).size(), 1u) << "still carried, still lit";
        }
        h.release();
        h.frames(1);
        EXPECT_TRUE(shown(h.world()).empty()) << "let go, the glow goes";
        h.seconds(1);  // home again before the next one
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SlotGlowTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    return std::string(info.param.device) + (info.param.through ? "_after" : "") + std::to_string(info.index);
});

}  // namespace
