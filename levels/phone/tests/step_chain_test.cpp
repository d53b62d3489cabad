// The step chain every level script is written with: "then" waits for the tween before it, and a chain
// ends quietly with its owner or with a tween's target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/levels/StepChain.h"

using engine::GameObject;

namespace {

// Each test builds a stage with an owner and two objects, runs a chain of tweens and callbacks on
// it, and steps the world by hand in 60 Hz frames. The callbacks append to a shared list, so its
// length at a given frame shows how far the chain has got.
constexpr double kFrame = 1.0 / 60.0;

struct Owner : engine::Component {};

class Chains : public ::testing::Test {
protected:
    void SetUp() override {
        world.set_build_list({{"Stage", [this](engine::World& w) {
                                   owner = &w.create_object("Owner").add_component<Owner>();
                                   a = &w.create_object("A");
                                   b = &w.create_object("B");
                               },
                               {}}});
        // Loading fills owner, a and b through the build function above; the tests dereference
        // them unchecked.
        world.load_scene_now(0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }

    engine::World world;
    Owner* owner = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    std::vector<std::string> seen;
};

TEST_F(Chains, EachStepWaitsForTheTweenBeforeIt) {
    game::StepChain(*owner)
        .act([this] { seen.push_back("start"); })
        .move(a, {2, 0}, 0.5f)
        .act([this] { seen.push_back("a there"); })
        .jump(b, {0, 1}, 2, 1, 0.5f)
        .act([this] { seen.push_back("b there"); })
        .run();
    EXPECT_EQ(seen, std::vector<std::string>{"start"}) << "the first action runs at once";
    // 29 frames are about 0.483 s, just short of the 0.5 s move; two more make 0.517 s, so
    // rounding in the summed frame times cannot decide the result.
    frames(29);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(b->local_position().y, 0.0f) << "b waits for a";
    frames(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(a->local_position().x, 2.0f);
    frames(31);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(b->local_position().y, 1.0f);
}

TEST_F(Chains, AMissingObjectCountsAsDoneAtOnce) {
    game::StepChain(*owner).move(nullptr, {1, 1}, 1.0f).act([this] { seen.push_back("after"); }).run();
    // No frame has been stepped yet, so the missing object's 1 s duration is skipped too.
    EXPECT_EQ(seen, std::vector<std::string>{"after"});
}

TEST_F(Chains, EndsWithTheTweensTarget) {
    game::StepChain(*owner).move(a, {2, 0}, 0.5f).act([this] { seen.push_back("after"); }).run();
    frames(10);
    world.destroy(*a);
    // 50 frames in all, about 0.83 s, outlast the 0.5 s move, so an empty list means the chain
    // ended, not that it is late.
    frames(40);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Chains, EndsWithItsOwner) {
    game::StepChain(*owner).move(a, {2, 0}, 0.5f).act([this] { seen.push_back("after"); }).run();
    frames(10);
    world.destroy(owner->object());
    frames(40);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(a->local_position().x, 2.0f) << "the tween itself belongs to its target and finishes";
}

}  // namespace
