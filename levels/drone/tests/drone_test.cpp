// The drone camera level on the real gameplay scene, played through real input up to the steps that carry
// most faults: the tray and rack exchange, the upright landings, the completion at 26 with the skip offer
// cleared, a wrong drop, and the skip offer itself.
#include <gtest/gtest.h>

#include <string>

#include "common/level_state.h"
#include "common/walkthrough.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/preferences.h"
#include "game/flow/changescene.h"
#include "game/flow/counter.h"
#include "sdk/sdk.h"

namespace {

using engine::GameObject;

const std::string kRoot = "Levels/DroneCamera";
const std::string kFirstNewPart = "drag Levels/DroneCamera/Stage/EscRear";
const std::string kTopShell = "drag Levels/DroneCamera/Stage/TopShell";

class Drone : public ::testing::Test {
protected:
    void SetUp() override {
        walkthrough::register_types_once();
        h = std::make_unique<platform::Harness>();
        sdk::install(h->world(), {h->data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
        ASSERT_TRUE(h->load(0));
    }
    ::testing::AssertionResult play_to(const std::string& stop, bool through = false) {
        return walkthrough::play(*h, walkthrough::file("drone"), stop, through);
    }
    GameObject& get(const std::string& path) { return h->get(kRoot + "/" + path); }
    int count() const { return level_state::count(h->world(), kRoot); }
    bool collider_on(GameObject& o) {
        auto* c = o.get_component<engine::BoxCollider2D>();
        return c && c->enabled();
    }
    GameObject* complete_panel() {
        return game::changescene::instance ? game::changescene::instance->Levelcomplete.get() : nullptr;
    }

    std::unique_ptr<platform::Harness> h;
};

TEST_F(Drone, ThirteenBrokenPartsSendTheTrayAwayAndBringTheRack) {
    ASSERT_TRUE(play_to(kFirstNewPart));
    EXPECT_EQ(count(), 13);
    GameObject& tray = get("Tools/Tray");
    GameObject& rack = get("Tools/Rack");
    EXPECT_NEAR(tray.local_position().x, 31.41f, 1e-3f);
    EXPECT_NEAR(tray.local_position().y, -2.34f, 1e-3f);
    EXPECT_NEAR(rack.local_position().x, 4.94f, 1e-3f);
    EXPECT_NEAR(rack.local_position().y, -3.73f, 1e-3f);
    // The broken parts left with the tray; the new parts belong to the drone and can all be picked up.
    EXPECT_EQ(get("Tools/Tray/PropFrontLeft").parent(), &tray);
    EXPECT_EQ(h->find(kRoot + "/Broken/CameraCracked"), nullptr);
    for (const char* part : {"EscRear", "Camera", "PropRearLeft", "SpareReceiver"}) {
        GameObject& p = get(std::string("Stage/") + part);
        EXPECT_TRUE(collider_on(p)) << part;
    }
    EXPECT_FALSE(get("Stage/TopShell").active_self()) << "the top shell waits for the 25th step";
    for (const char* slot : {"SlotEscRear", "SlotCamera", "SlotTopShell"})
        EXPECT_TRUE(collider_on(get(std::string("Stage/Slots/") + slot))) << slot;

    // The tenth and the thirteenth broken part land upright at full size, at their own sorting orders.
    struct Upright {
        const char* part;
        int order;
    };
    for (const Upright u : {Upright{"PropFrontRight", 3}, Upright{"PropFrontLeft", 4}}) {
        GameObject& p = get(std::string("Tools/Tray/") + u.part);
        EXPECT_NEAR(p.rotation(), 0, 1e-3f) << u.part;
        EXPECT_NEAR(p.local_scale().x, 1, 1e-3f) << u.part;
        EXPECT_EQ(p.get_component<engine::SpriteRenderer>()->sorting_order(), u.order) << u.part;
    }
    EXPECT_EQ(get("Tools/Tray/CameraCracked").get_component<engine::SpriteRenderer>()->sorting_order(), 5);
}

TEST_F(Drone, AWrongDropSnapsBackAndCountsNothing) {
    ASSERT_TRUE(play_to(kFirstNewPart));
    GameObject& esc = get("Stage/EscRear");
    const engine::Vec3 home = esc.position();
    h->drag(esc, get("Stage/Slots/SlotCamera"));
    h->seconds(1.5);
    EXPECT_EQ(count(), 13);
    EXPECT_NEAR(esc.position().x, home.x, 1e-2f);
    EXPECT_NEAR(esc.position().y, home.y, 1e-2f);
    h->drag(esc, get("Stage/Slots/SlotEscRear"));
    h->seconds(0.6);
    EXPECT_EQ(count(), 14) << "it still fits where it belongs";
    EXPECT_FALSE(collider_on(get("Stage/Slots/SlotEscRear"))) << "a filled slot takes nothing more";
}

// The new parts' hints (New13 .. New22, one per part of the rack in the order the level counts them) show
// one at a time on the next part still to fit, whatever order the player fits them in; the last three parts
// have none, so once the second rear propeller is in no hint is left on.
TEST_F(Drone, TheNewPartsHintGoesToTheNextPartStillOnTheRack) {
    ASSERT_TRUE(play_to(kFirstNewPart));
    struct Part {
        const char* name;
        const char* slot;
        int hint;  // -1: none
    };
    const Part parts[] = {{"EscRear", "SlotEscRear", 13},       {"EscFront", "SlotEscFront", 14},
                          {"Camera", "SlotCamera", 15},         {"Gps", "SlotGps", 16},
                          {"Board", "SlotBoard", 17},           {"PowerBoard", "SlotPowerBoard", 18},
                          {"Receiver", "SlotReceiver", 19},     {"TailLed", "SlotTailLed", 20},
                          {"PropFrontRight", "SlotPropFrontRight", 21}, {"PropRearRight", "SlotPropRearRight", 22},
                          {"PropRearLeft", "SlotPropRearLeft", -1}, {"PropFrontLeft", "SlotPropFrontLeft", -1}};
    auto shown = [&] {
        std::string on;
        for (int i = 13; i <= 22; ++i)
            if (h->get(kRoot + "/Hints/New" + std::to_string(i)).active_self()) on += std::to_string(i) + " ";
        return on;
    };
    EXPECT_EQ(shown(), "13 ") << "the first part of the rack, once the rack is in";
    // Out of order: the third part first, then the first; the hint stays on the first part left.
    const int order[] = {2, 0, 1, 3, 4, 6, 5, 7, 9, 8, 10, 11};
    bool fitted[12] = {};
    for (int i : order) {
        SCOPED_TRACE(parts[i].name);
        h->drag(get(std::string("Stage/") + parts[i].name), get(std::string("Stage/Slots/") + parts[i].slot));
        h->seconds(0.8);
        fitted[i] = true;
        std::string expected;
        for (int j = 0; j < 12; ++j)
            if (!fitted[j] && parts[j].hint >= 0) {
                expected = std::to_string(parts[j].hint) + " ";
                break;
            }
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_EQ(count(), 25);
}

TEST_F(Drone, TheTopShellEndsTheLevelAtTwentySixAndTheOfferStops) {
    ASSERT_TRUE(play_to(kTopShell));
    EXPECT_EQ(count(), 25);
    EXPECT_TRUE(get("Stage/TopShell").active_self());
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->skip_flow_active()) << "the offer runs while the drone is repaired";

    h->drag(get("Stage/TopShell"), get("Stage/Slots/SlotTopShell"));
    GameObject* panel = complete_panel();
    ASSERT_NE(panel, nullptr);
    // 0.7 s to the sparkles, 0.7 s more to the panel.
    h->seconds(1.2);
    EXPECT_EQ(count(), 26);
    EXPECT_FALSE(panel->active_in_hierarchy());
    ASSERT_TRUE(h->run_until([&] { return panel->active_in_hierarchy(); }, 0.5));
    EXPECT_FALSE(flow->skip_flow_active()) << "the countdown stops with the level";
    h->seconds(65);
    EXPECT_FALSE(flow->skip_popup_visible()) << "no skip offer over the level-complete panel";
}

TEST_F(Drone, TheSkipOfferFinishesTheLevel) {
    ASSERT_TRUE(play_to("drag Levels/DroneCamera/Broken/CameraCracked"));
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->current_skip_identifier(), "") << "the drone offers no completion of its own";
    ASSERT_TRUE(h->click(h->get("Hud/SkipButton")));
    h->seconds(0.5);
    ASSERT_TRUE(flow->skip_popup_visible());
    ASSERT_TRUE(h->click(h->get("SkipOffer/Box/Yes")));
    GameObject* panel = complete_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(h->run_until([&] { return panel->active_in_hierarchy(); }, 10.0)) << "the reward shows the panel";
    EXPECT_EQ(h->world().prefs().get_int("LevelS6", 0), 1);
    EXPECT_EQ(count(), 0) << "nothing was repaired";
}

}  // namespace
