// A second copy of the game started while the first one runs: it plays with the player's progress, saves
// nothing over it, and says so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/app/SaveNotice.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"
#include "reliability_util.h"

namespace {

using namespace reliability_test;

class SecondCopy : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::register_game_types(); }
    TempDir dir;
};

TEST_F(SecondCopy, PlaysWithTheSavedProgressAndTellsThePlayerNothingIsSaved) {
    platform::HarnessOptions o;
    o.data_dir = dir / "data";
    {
    platform::Harness first(o);
    first.world().prefs().set_int("StartPolicy", 100);  // the privacy notice was seen
    first.world().prefs().set_int("LevelS1", 1);
    first.frame();

    platform::Harness second(o);
    engine::Preferences& prefs = second.world().prefs();
    EXPECT_FALSE(prefs.can_save());
    EXPECT_NE(prefs.problem().find("another running copy"), std::string::npos) << prefs.problem();
    EXPECT_EQ(prefs.get_int("LevelS1"), 1);

    game::SaveNotice& notice = game::SaveNotice::install(second.world());
    ASSERT_TRUE(second.load("1.MainMenu"));
    second.frames(2);
    EXPECT_TRUE(notice.showing());
    EXPECT_FALSE(second.get("Canvas/PrivacyPanel").active_in_hierarchy());
    const char* shot = std::getenv("MENDERY_TEST_SHOT");
    EXPECT_TRUE(second.screenshot(shot ? fs::path(shot) : dir / "notice.png"));
    second.seconds(game::SaveNotice::kShowSeconds);
    EXPECT_FALSE(notice.showing());

    // What the second copy does stays in memory; the first one's saves go on.
    prefs.set_int("LevelS2", 1);
    second.frame();
    first.world().prefs().set_int("LevelS3", 1);
    first.frame();
    }
    auto saved = engine::Preferences::open(dir / "data" / "prefs.sqlite3");
    EXPECT_EQ(saved->get_int("LevelS1"), 1);
    EXPECT_EQ(saved->get_int("LevelS3"), 1);
    EXPECT_FALSE(saved->has_key("LevelS2"));
}

}  // namespace
