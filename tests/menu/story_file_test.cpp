// The intro story from its real scene file (assets/scenes/parts/story.json), booted headless with the real
// art. Set MENDERY_MENU_SHOTS to a folder to keep pictures of the stages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/app/TextHandler.h"
#include "game/app/cutscene.h"
#include "game/app/loading1.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"

namespace {

// A base class, so that its constructor runs before StoryStage's harness member is built. The
// static makes the registration happen once per process, however many stages are created.
struct Registered {
    Registered() {
        static const bool done = [] {
            engine::register_engine_types();
            game::register_game_types();
            return true;
        }();
        (void)done;
    }
};

struct StoryStage : Registered {
    platform::Harness harness;
    // Refers into the harness, so it must stay declared after it.
    engine::World& world = harness.world();
    double origin = 0;

    StoryStage() {
        // Found next to this source file, so the test doesn't depend on the working directory.
        const auto host = std::filesystem::path(__FILE__).parent_path() / "story_host.json";
        loaded = harness.load_file(host.string());
        if (loaded) harness.get("Story").set_active(true);
        harness.frame();
        // Taken after the first frame with the story active, so times passed to at() count from
        // there.
        origin = world.clock().time();
    }
    // Frames until `t` game seconds after the story's first frame.
    void at(double t) {
        while (world.clock().time() + 1.0 / 120 < origin + t) harness.frame();
    }
    // Does nothing when the variable is unset, so the calls can stay in the test.
    void shot(const std::string& name) {
        if (const char* dir = std::getenv("MENDERY_MENU_SHOTS"))
            harness.runtime().screenshot(std::filesystem::path(dir) / (name + ".png"));
    }
    engine::GameObject& get(const std::string& path) { return harness.get(path); }

    bool loaded = false;
};

TEST(StoryFile, LoadsWalksPansTypesAndHandsOver) {
    StoryStage s;
    ASSERT_TRUE(s.loaded);
    auto& bar = *game::loading1::instance->fillBar;
    s.at(3.0);
    // The bar fills over 6 s, so 3 s gives 3 / 6 = 0.5.
    EXPECT_NEAR(bar.fill_amount(), 0.5f, 0.01f);
    // One of the two network pictures, never both.
    EXPECT_NE(s.get("Story/StoryLoading/NetOn").active_self(), s.get("Story/StoryLoading/NetOff").active_self());
    s.shot("story_loading_half");

    s.at(6.1);
    EXPECT_FALSE(s.get("Story/StoryLoading").active_self());
    auto& walk = *s.get("Story/Walk").get_component<game::cutscene>();
    EXPECT_TRUE(walk.enabled());
    // The moment of this check, about 6.1 s, serves as the zero point for the walk's times below.
    const double walk_start = s.world.clock().time() - s.origin;

    s.at(walk_start + 5);
    engine::GameObject& camera = s.get("Main Camera");
    const float pan_x = camera.local_position().x;
    EXPECT_GT(pan_x, 3.0f);
    EXPECT_LT(pan_x, 13.25f);
    // The technician keeps walking ahead of the view's centre.
    EXPECT_GT(s.get("Story/Walk/Panel1/Character").local_position().x, pan_x - 9.6f);
    s.shot("story_walk");

    s.at(walk_start + 10.9);
    EXPECT_TRUE(s.get("Story/Walk/Panel1").active_self());
    // The pan ends at 11 s; the second panel's typing starts on its first frame.
    ASSERT_TRUE(s.harness.run_until([&] { return s.get("Story/Walk/Panel2").active_self(); }, 0.2));
    // One more frame lets the second panel have its first frame, from which the typing times are
    // counted.
    s.harness.frame();
    const double panel2 = s.world.clock().time() - s.origin;
    EXPECT_NEAR(panel2 - walk_start, 11.0, 0.05);
    EXPECT_FALSE(s.get("Story/Walk/Panel1").active_self());
    EXPECT_TRUE(s.get("Story/Walk/Panel2").active_self());
    // An exact comparison: the camera must be put at this position, not merely come near it when
    // the pan ends.
    EXPECT_EQ(camera.local_position(), (engine::Vec3{-10.13f, -0.09f, -10}));
    // Already stored while the text is still untyped, so finishing the story doesn't depend on the
    // typing.
    EXPECT_EQ(s.world.prefs().get_int("CutsceneSkipConsumed", 0), 1);

    auto& objective = *s.get("Story/Walk/Panel2/TextCanvas/Bubble/Objective").get_component<engine::Text>();
    const std::string text = s.get("Story/Walk/Panel2").get_component<game::TextHandler>()->objective_text;
    // The first character comes at 0.2 s and the 20th at 0.2 + 1.9 = 2.1 s. The extra 0.05 s lands
    // halfway to the next one, where a frame of rounding can't change the count.
    s.at(panel2 + 0.2 + 0.1 * 19 + 0.05);
    EXPECT_EQ(objective.text(), text.substr(0, 20));
    s.shot("story_typing");
    // At 0.1 s a character, about 45 characters fit before this check. It must also stay ahead of
    // the handover at 4.7 s, which the check at 4.8 s covers.
    s.at(panel2 + 4.6);
    EXPECT_EQ(objective.text(), text);
    s.shot("story_typed");
    s.at(panel2 + 4.8);
    EXPECT_FALSE(s.get("Story").active_self());
    EXPECT_EQ(camera.local_position(), (engine::Vec3{0, 0, -10}));
    EXPECT_EQ(s.world.prefs().get_int("firsttime", 0), 1);
}

}  // namespace
