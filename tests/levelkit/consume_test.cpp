// The consume contract through a named tool component: only a part held through that component is taken.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "game/levels/levelkit.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

namespace {

// Checks that a held part is given up only to the component it is held through. Every test starts
// from a stage whose one part carries an enabled box collider and one kind of tool. The held flag
// is set by hand instead of by dragging; the consume helper is then called, and the flag and
// collider are read back.
class ConsumeAs : public ::testing::Test {
protected:
    void SetUp() override {
        world.set_build_list({{"Stage", [this](engine::World& w) {
                                   part = &w.create_object("Part");
                                   part->add_component<engine::BoxCollider2D>();
                                   tray_tool = &part->add_component<game::itemdrag2>();
                               },
                               {}}});
        world.load_scene_now(0);
    }
    bool collider_on() const { return part->get_component<engine::BoxCollider2D>()->enabled(); }

    engine::World world;
    engine::GameObject* part = nullptr;
    game::itemdrag2* tray_tool = nullptr;
};

TEST_F(ConsumeAs, TakesAPartHeldThroughTheNamedComponent) {
    tray_tool->isColide = true;
    ASSERT_TRUE(game::level::consume_as<game::itemdrag2>(*part));
    EXPECT_FALSE(tray_tool->isColide);
    EXPECT_FALSE(collider_on());
    // The first take cleared the held flag, so a second call on the same part must report nothing
    // taken.
    EXPECT_FALSE(game::level::consume_as<game::itemdrag2>(*part)) << "taken once";
}

TEST_F(ConsumeAs, LeavesAPartHeldThroughAnotherComponentAlone) {
    tray_tool->isColide = true;
    // The part carries no component of this kind, so the call must fail without side effects.
    EXPECT_FALSE(game::level::consume_as<game::Itemdrag>(*part));
    EXPECT_TRUE(tray_tool->isColide);
    EXPECT_TRUE(collider_on());
}

TEST_F(ConsumeAs, LeavesAPartThatIsNotHeldAlone) {
    EXPECT_FALSE(game::level::consume_as<game::itemdrag2>(*part));
    EXPECT_TRUE(collider_on());
}

}  // namespace
