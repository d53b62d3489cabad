// A level in a folder of its own (levels/<name>/): its scene files, art and walkthrough are found there by
// the names the game always used, the old places stand in for levels without a folder, and nothing outside
// the game's folders is read through a level's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset_store.h"
#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_tree.h"
#include "platform/sdl/asset_loaders.h"
#include "platform/sdl/paths.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/raster_warmer.h"
#include "platform/sdl/sdl_system.h"
#include "platform_test_util.h"

namespace {

namespace fs = std::filesystem;
using platform_test::TempDir;

std::string svg(int w, int h, const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
}

// An asset folder with one level moved into its own folder ("moved") and one still in the old places ("old").
struct Assets {
    TempDir dir;
    platform::AssetPaths paths = platform::AssetPaths::at(dir.path());

    Assets() {
        dir.write("levels/moved/scene.json", R"({"objects": [{"name": "FromFolder"}]})");
        dir.write("levels/moved/sprites/part.svg", svg(8, 4, "#f00"));
        dir.write("levels/moved/walkthrough.txt", "wait 1\n");
        dir.write("levels/loose.txt", "not a level");
        dir.write("sprites/old/part.svg", svg(6, 6, "#0f0"));
        dir.write("sprites/moved/part.svg", svg(2, 2, "#00f"));  // passed over: the folder owns the name
        dir.write("walkthroughs/old.txt", "wait 2\n");
    }
};

TEST(LevelFolders, AssetPathsFindALevelsFilesInItsFolderElseInTheOldPlaces) {
    Assets a;
    const fs::path root = a.dir.path();
    EXPECT_EQ(a.paths.levels, root / "levels");
    EXPECT_EQ(a.paths.level_names(), std::vector<std::string>{"moved"});

    struct Case {
        const char* name;
        fs::path level_dir;
    };
    // Only a plain name that is a folder: nothing leads above the levels folder or into a file.
    for (const Case& c : {Case{"moved", root / "levels/moved"}, Case{"old", {}}, Case{"", {}}, Case{".", {}}, Case{"..", {}},
                          Case{"moved/sprites", {}}, Case{"loose.txt", {}}})
        EXPECT_EQ(a.paths.level_dir(c.name), c.level_dir) << c.name;

    struct Sprite {
        const char* name;
        fs::path dir;
        const char* within;
    };
    for (const Sprite& s : {Sprite{"moved/part", root / "levels/moved/sprites", "part"}, Sprite{"old/part", root / "sprites", "old/part"},
                            Sprite{"ui/icon", root / "sprites", "ui/icon"}, Sprite{"../moved/part", root / "sprites", "../moved/part"},
                            Sprite{"plain", root / "sprites", "plain"}}) {
        const auto [dir, within] = a.paths.sprite_place(s.name);
        EXPECT_EQ(dir, s.dir) << s.name;
        EXPECT_EQ(within, s.within) << s.name;
    }
    EXPECT_EQ(platform::find_image(a.paths.sprite_place("moved/part").first, "part"), root / "levels/moved/sprites/part.svg");

    EXPECT_EQ(a.paths.walkthrough("moved"), root / "levels/moved/walkthrough.txt");
    EXPECT_EQ(a.paths.walkthrough("old"), root / "walkthroughs/old.txt");
    EXPECT_EQ(a.paths.sprite_folders(), (std::vector<fs::path>{root / "sprites", root / "levels/moved/sprites"}));

    // A folder without levels/ has no level folders, not the built-in game's.
    TempDir bare;
    const platform::AssetPaths none = platform::AssetPaths::at(bare.path());
    EXPECT_TRUE(none.level_names().empty());
    EXPECT_EQ(none.sprite_place("moved/part").first, bare.path() / "sprites");
}

TEST(LevelFolders, SpritesLoadFromTheLevelFolderByTheirUsualNames) {
    Assets a;
    platform::SdlSystem sdl(true, false);
    engine::AssetStore store;
    platform::LoaderOptions options;
    options.paths = a.paths;
    platform::install_asset_loaders(store, options);
    auto moved = std::static_pointer_cast<engine::Sprite>(store.load("sprite", "moved/part"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->texture()->width(), 8);  // the level folder's picture, not sprites/moved/part.svg
    auto old = std::static_pointer_cast<engine::Sprite>(store.load("sprite", "old/part"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->texture()->width(), 6);
}

TEST(LevelFolders, TheWarmUpRasterisesAndKeepsTheLevelFoldersArt) {
    Assets a;
    const platform::RasterCache cache(a.dir / "cache");
    {
        platform::RasterWarmer w(a.paths.sprite_folders(), 1, cache);
        w.wait();
        EXPECT_EQ(w.made(), 3u);
    }
    // A second run finds them all current, and its prune (of art none of the folders has) keeps them.
    platform::RasterWarmer again(a.paths.sprite_folders(), 1, cache);
    again.wait();
    EXPECT_EQ(again.made(), 0u);
    int w = 0, h = 0;
    EXPECT_TRUE(cache.peek(a.dir / "levels/moved/sprites/part.svg", 1, w, h));
    EXPECT_EQ(w, 8);
}

class LevelFolderScenes : public ::testing::Test {
protected:
    void SetUp() override {
        engine::register_engine_types();
        platform_test::register_test_types();
        dir.write("scenes/game.json", R"({"objects": [{"name": "Level", "include": "levels/lvl/scene.json"},
                                                      {"name": "Other", "include": "levels/other.json"}]})");
        dir.write("scenes/levels/other.json", R"({"objects": [{"name": "OldPlace"}]})");
        dir.write("scenes/parts/shared.json", R"({"objects": [{"name": "Shared"}]})");
        // The same names in the old place, passed over once the level has its folder.
        dir.write("scenes/levels/lvl/scene.json", R"({"objects": [{"name": "Stale"}]})");
        dir.write("scenes/levels/lvl/controller.json", R"({"name": "StaleController"})");
        dir.write("scenes/levels/lvl/only_here.json", R"({"objects": [{"name": "Stale"}]})");
        // The level's scene places its controller prefab by its full name, a part beside it by its own
        // name, and a shared part from the scenes folder.
        dir.write("levels/lvl/scene.json", R"({"objects": [{"prefab": "levels/lvl/controller.json"},
                                                           {"name": "Side", "include": "side.json"},
                                                           {"include": "parts/shared.json"}]})");
        dir.write("levels/lvl/controller.json", R"({"objects": [{"name": "Controller"}]})");
        dir.write("levels/lvl/side.json", R"({"objects": [{"name": "Beside"}]})");
        dir.write("levels/lvl/sprites/not_a_scene.json", "{}");
        dir.write("levels/lvl/tests/lvl_stage.json", "{}");
    }

    std::vector<std::string> built() {
        std::vector<std::string> out;
        world.for_each_object([&](engine::GameObject& o) { out.push_back(o.path()); });
        return out;
    }

    TempDir dir;
    engine::World world;
};

TEST_F(LevelFolderScenes, ALevelsNamesReadItsFolderAndTheRestTheScenesFolder) {
    const engine::SceneFile files(dir / "scenes", dir / "levels");
    ASSERT_TRUE(files.build(world, "game.json").empty());
    const std::vector<std::string> objects = built();
    for (const char* path : {"Level/Controller", "Level/Side/Beside", "Level/Shared", "Other/OldPlace"})
        EXPECT_NE(std::find(objects.begin(), objects.end(), path), objects.end()) << path;
    for (const std::string& o : objects) EXPECT_EQ(o.find("Stale"), std::string::npos) << o;

    // Every scene file of both folders, by the names that find them; the art and tests folders hold none.
    // (The old place's copies are passed over: their names are the folder's.)
    EXPECT_EQ(files.all_files(), (std::vector<std::string>{"game.json", "levels/other.json", "parts/shared.json",
                                                           "levels/lvl/controller.json", "levels/lvl/scene.json", "levels/lvl/side.json"}));
    const engine::SceneTreeReader reader(dir / "scenes", dir / "levels");
    EXPECT_EQ(reader.display_name(dir / "levels/lvl/side.json"), "levels/lvl/side.json");
    EXPECT_EQ(reader.locate("levels/lvl/side.json"), dir / "levels/lvl/side.json");
    EXPECT_EQ(reader.display_name(dir / "scenes/levels/other.json"), "levels/other.json");
    EXPECT_EQ(reader.display_name(dir / "levels/loose.json"), (dir / "levels/loose.json").generic_string());
}

TEST_F(LevelFolderScenes, WithoutALevelsFolderTheOldPlaceIsRead) {
    const engine::SceneFile files(dir / "scenes");
    ASSERT_TRUE(files.build(world, "game.json").empty());
    const std::vector<std::string> objects = built();
    EXPECT_NE(std::find(objects.begin(), objects.end(), "Level/Stale"), objects.end());
}

struct FolderFault {
    const char* what;
    const char* file;   // written into the level folder (or the scenes folder, with "scenes/")
    const char* text;
    const char* fault_file;
    const char* message;
};

void PrintTo(const FolderFault& c, std::ostream* os) { *os << c.what; }

class LevelFolderFaults : public LevelFolderScenes, public ::testing::WithParamInterface<FolderFault> {};

// A fault in a level folder's file names it by the name that finds it; a name missing from the folder is
// looked for there only; no name leads out of the game's folders through a level's.
TEST_P(LevelFolderFaults, NameTheFileAndStayInTheGamesFolders) {
    const FolderFault& c = GetParam();
    dir.write("outside.json", R"({"objects": [{"name": "Secret"}]})");
    dir.write("levels/loose.json", R"({"objects": [{"name": "Loose"}]})");
    fs::create_symlink(dir / "outside.json", dir / "levels/lvl/link.json");
    dir.write(c.file, c.text);
    const engine::SceneFaults faults = engine::SceneFile(dir / "scenes", dir / "levels").validate(world, "game.json");
    ASSERT_EQ(faults.size(), 1u) << c.what << ": " << (faults.empty() ? "no faults" : faults[0].to_string() + " ...");
    EXPECT_EQ(faults[0].file, c.fault_file) << c.what;
    EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << c.what << ": " << faults[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFolderFaults,
    ::testing::Values(
        FolderFault{"a fault in the level's own file", "levels/lvl/side.json", R"({"objects": [{"name": "B", "positon": [1, 2]}]})",
                    "levels/lvl/side.json", "unknown key \"positon\""},
        FolderFault{"a file the folder lacks, though the old place has it", "levels/lvl/scene.json",
                    R"({"objects": [{"include": "levels/lvl/only_here.json"}]})", "levels/lvl/scene.json",
                    "not found (looked in "},
        FolderFault{"up out of the level folder", "levels/lvl/scene.json", R"({"objects": [{"include": "levels/lvl/../../outside.json"}]})",
                    "levels/lvl/scene.json", "leads outside"},
        FolderFault{"a link out of the level folder", "levels/lvl/scene.json", R"({"objects": [{"include": "levels/lvl/link.json"}]})",
                    "levels/lvl/scene.json", "leads outside"},
        FolderFault{"a level named ..", "scenes/game.json", R"({"objects": [{"include": "levels/../../outside.json"}]})", "game.json",
                    "leads outside"},
        FolderFault{"a file loose in the levels folder", "scenes/game.json", R"({"objects": [{"include": "../levels/loose.json"}]})",
                    "game.json", "leads outside"}),
    [](const auto& info) {
        std::string name;
        for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

}  // namespace
