// A level added the way "Adding a level" in the README says, and nothing else: a copy of the game's assets,
// the fixture's entry appended to the level list (it becomes the last level), the fixture's scene, art and
// walkthrough copied in. The game then plays it from the selection screen (page 2, tile 11) to its
// level-complete panel through real input, with no C++ of its own: its steps are a StepLevel table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "common/walkthrough.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/flow/changescene.h"
#include "common/temp_dir.h"
#include "game/flow/level_manifest.h"
#include "game/flow/StepProgress.h"
#include "game/flow/nextlevelscripts.h"
#include "game/levels/StepLevel.h"
#include "platform/sdl/paths.h"
#include "sdk/sdk.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(__FILE__).parent_path() / "fixtures" / "toaster";

// The game's assets with the fixture's level added, in a folder of the system's temp folder that goes
// with it.
class AssetsWithLevel {
public:
    AssetsWithLevel() : root_("mendery-added-level") {
        fs::copy(MENDERY_ASSETS_DIR, assets(), fs::copy_options::recursive);
        // The level folders go where a copied assets folder has them: in it.
        fs::copy(platform::AssetPaths::built_in().levels, assets() / "levels", fs::copy_options::recursive);
        // The level's own files: everything in the fixture but its list entry.
        for (const fs::directory_entry& e : fs::directory_iterator(kFixture))
            if (e.path().filename() != "entry.json")
                fs::copy(e.path(), assets() / e.path().filename(),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        append_entry();
    }
    fs::path assets() const { return root_ / "assets"; }

private:
    // The new entry goes last and is the last level; the one that was last no longer is.
    void append_entry() const {
        const fs::path list = assets() / "scenes" / "levels.json";
        nlohmann::json j = nlohmann::json::parse(std::ifstream(list));
        for (nlohmann::json& e : j["entries"]) e.erase("last");
        j["entries"].push_back(nlohmann::json::parse(std::ifstream(kFixture / "entry.json")));
        std::ofstream(list) << j.dump(2);
    }

    test_support::TempDir root_;
};

class AddedLevel : public ::testing::Test {
protected:
    // A copy for each test: a test leaves nothing in the temp folder when it ends.
    void SetUp() override {
        copy_ = std::make_unique<AssetsWithLevel>();
        walkthrough::register_types_once();
        platform::HarnessOptions options;
        options.assets = platform::AssetPaths::at(copy_->assets());
        h_ = std::make_unique<platform::Harness>(options);
        sdk::install(h_->world(), {h_->data_dir(), (copy_->assets() / "config").string()});
        ASSERT_TRUE(h_->load(0));
    }

    std::string script() const { return (copy_->assets() / "levels" / "toaster" / "walkthrough.txt").string(); }
    game::StepLevel& level() const { return *h_->get("Levels/Toaster").get_component<game::StepLevel>(); }
    bool active(const std::string& path) const { return h_->get(path).active_in_hierarchy(); }

    void TearDown() override {
        h_.reset();
        copy_.reset();
    }

    std::unique_ptr<AssetsWithLevel> copy_;
    std::unique_ptr<platform::Harness> h_;
};

TEST_F(AddedLevel, TheLevelListReadsTheNewEntryAsTheLastLevel) {
    const game::LevelManifest m = game::LevelManifest::read(copy_->assets() / "scenes" / "levels.json");
    ASSERT_EQ(m.error, "");
    ASSERT_EQ(m.levels.size(), 11u);
    EXPECT_EQ(m.levels.back().name, "toaster");
    EXPECT_TRUE(m.levels.back().last);
    EXPECT_FALSE(m.find("oven")->last);
}

TEST_F(AddedLevel, PlaysFromItsTileToItsLevelCompletePanel) {
    engine::LogCapture log;
    engine::World& w = h_->world();
    ASSERT_TRUE(walkthrough::play(*h_, script()));

    EXPECT_EQ(game::changescene::LevelSelectedValue, 10) << "the eleventh tile started it";
    EXPECT_EQ(game::nextlevelscripts::currentIndex, 1) << "from the second page";
    EXPECT_EQ(level().steps_done(), static_cast<int>(level().steps.size()));
    const game::StepProgress* bar = game::StepProgress::instance.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->done(), 12) << "the step bar counted the new level's steps, as its entry says";
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(flow->Levelcomplete.get(), nullptr);
    EXPECT_TRUE(flow->Levelcomplete->active_in_hierarchy()) << "no level-complete panel";
    EXPECT_EQ(flow->level20.get(), &h_->get("Levels/Toaster")) << "the last level is the new one";
    EXPECT_FALSE(active("LevelComplete/Box/Next")) << "the last level offers no next one";
    EXPECT_EQ(w.prefs().get_int("LevelS11", 0), 1);
    for (const engine::LogLine& l : log.lines())
        EXPECT_NE(l.level, engine::LogLevel::Error) << "error line: " << l.text;
}

// Off the script, before the first screw: what the level does not take now leaves everything as it was.
TEST_F(AddedLevel, MovesOutOfOrderChangeNothing) {
    ASSERT_TRUE(walkthrough::play(*h_, script(), "drag Levels/Toaster/Screwdriver Levels/Toaster/Screws/Screw0"));
    engine::GameObject& driver = h_->get("Levels/Toaster/Screwdriver");
    const engine::Vec3 home = driver.position();

    h_->tap(h_->get("Levels/Toaster/Cover"));
    h_->seconds(1);
    EXPECT_EQ(level().steps_done(), 0) << "the cover stays while its screws are in";
    EXPECT_NEAR(h_->get("Levels/Toaster/Cover").position().y, 0.8f, 1e-3f);

    // Round the toaster from below, clear of the first screw: a held tool that passes over a target drops there.
    h_->press(h_->screen_point(driver));
    for (const char* via : {"Levels/Toaster/Tray", "Levels/Toaster/Screws/Screw1"}) h_->move_to(h_->screen_point(h_->get(via)));
    h_->release();
    h_->seconds(1);
    EXPECT_EQ(level().steps_done(), 0) << "the screws come out in their order";
    EXPECT_TRUE(active("Levels/Toaster/Screws/Screw1"));
    EXPECT_NEAR(driver.position().x, home.x, 1e-3f) << "the refused screwdriver went home";

    h_->drag(h_->get("Levels/Toaster/Inside/BrokenHeater"), h_->get("Levels/Toaster/Tray"));
    h_->seconds(1);
    EXPECT_EQ(level().steps_done(), 0) << "the heater waits for its turn";

    h_->drag(driver, h_->get("Levels/Toaster/Screws/Screw0"));
    h_->seconds(1);
    EXPECT_EQ(level().steps_done(), 1) << "the step in turn still takes";
    EXPECT_FALSE(active("Levels/Toaster/Screws/Screw0"));
    EXPECT_NEAR(driver.position().x, home.x, 1e-3f) << "the screwdriver is back for the next screw";
}

}  // namespace
