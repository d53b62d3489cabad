// The level list: the shipped one holds together and names files that exist; a broken one is refused with
// the file and the entry named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/levels.h"
#include "engine/scene/scene_tree.h"
#include "game/flow/level_manifest.h"
#include "platform/platform_test_util.h"
#include "platform/sdl/paths.h"

namespace {

// Resolves each listed level's scene and walkthrough through the built-in asset paths, with the
// level's name in the trace so that a failure tells which entry is at fault.
TEST(LevelManifest, ShippedListNamesFilesThatExist) {
    // Where the game looks: a level's own folder when it has one, else the shared folders.
    const platform::AssetPaths paths = platform::AssetPaths::built_in();
    const engine::SceneTreeReader scenes(paths.scenes(), paths.levels);
    for (const game::LevelEntry& l : test_support::levels()) {
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(scenes.locate(l.scene).empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(paths.walkthrough(l.name)));
    }
    // Looks at the final entry alone; a "last" flag on an earlier one is a case of the broken
    // lists below.
    EXPECT_TRUE(test_support::levels().back().last);
}

// One case: `what` becomes the test's name suffix, so it must be unique and made of letters,
// digits and underscores; `text` is the whole file, and `error` a fragment the message must
// contain.
struct BrokenList {
    const char* what;
    const char* text;
    const char* error;
};

class BrokenLevelList : public ::testing::TestWithParam<BrokenList> {};

// A refusal leaves no levels at all, even when an earlier entry was good, as in
// numbers_out_of_order.
TEST_P(BrokenLevelList, IsRefusedWithTheEntryNamed) {
    platform_test::TempDir dir;
    const auto file = dir.write("levels.json", GetParam().text);
    const game::LevelManifest m = game::LevelManifest::read(file);
    EXPECT_TRUE(m.levels.empty());
    EXPECT_NE(m.error.find("levels.json"), std::string::npos) << m.error;
    EXPECT_NE(m.error.find(GetParam().error), std::string::npos) << m.error;
}

// Builds one entry by joining adjacent literals, so `name` and `extra` must be string literals.
// `extra` brings its own leading comma: ENTRY(3, "b", R"(, "last": true)") ends in "steps": 3,
// "last": true}, and "" adds nothing.
#define ENTRY(n, name, extra) \
    R"({"number": )" #n R"(, "name": ")" name R"(", "title": "T", "object": ")" name R"(", "icon": "i", "scene": "s", "steps": 3)" extra "}"

// Positions in the messages count from 0 but level numbers from 1: numbers 1 and 3 give
// "entries[1] is number 3". In last_in_the_middle the final entry also lacks its flag, yet the
// expected message is the one about entries[0].
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLevelList,
    ::testing::Values(BrokenList{"not_json", "{", "expected an object"},
                      BrokenList{"no_levels", R"({"entries": []})", "no levels"},
                      BrokenList{"missing_scene", R"({"entries": [{"number": 1, "name": "a", "title": "A", "object": "A", "icon": "i", "steps": 3, "last": true}]})",
                                 "entries[0] needs a non-empty \"scene\""},
                      BrokenList{"no_steps", R"({"entries": [{"number": 1, "name": "a", "title": "A", "object": "A", "icon": "i", "scene": "s", "steps": 0, "last": true}]})",
                                 "needs its \"steps\""},
                      BrokenList{"numbers_out_of_order", "{\"entries\": [" ENTRY(1, "a", "") "," ENTRY(3, "b", R"(, "last": true)") "]}",
                                 "entries[1] is number 3"},
                      BrokenList{"same_name_twice", "{\"entries\": [" ENTRY(1, "a", "") "," ENTRY(2, "a", R"(, "last": true)") "]}",
                                 "a second level named \"a\""},
                      BrokenList{"no_last", "{\"entries\": [" ENTRY(1, "a", "") "," ENTRY(2, "b", "") "]}", "entries[1] is the final entry but not \"last\""},
                      BrokenList{"last_in_the_middle", "{\"entries\": [" ENTRY(1, "a", R"(, "last": true)") "," ENTRY(2, "b", "") "]}",
                                 "entries[0] is \"last\" but not the final entry"}),
    [](const auto& info) { return std::string(info.param.what); });

#undef ENTRY

}  // namespace
