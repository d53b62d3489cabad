// StepLevel on small scene files: what becomes of a part each drop step takes, and tables a player could
// never finish, which are faults of their file: it does not load (a step kind or a part's fate it does not
// know), or each step that cannot be played is named on the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "common/walkthrough.h"
#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "common/missing_lines.h"
#include "common/temp_dir.h"
#include "game/levels/StepLevel.h"
#include "game/tools/DragTool.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder of the system's temp folder holding one scene file, gone with it.
class SceneFile {
public:
    // The text is written during construction, so path() names a finished file from then on. dir_
    // owns the folder, which means the object has to outlive the load that reads it.
    explicit SceneFile(const std::string& text) : dir_("mendery-step-table") { dir_.write("level.json", text); }
    std::string path() const { return (dir_ / "level.json").string(); }

private:
    test_support::TempDir dir_;
};

// One row of the fate table: the word put into the first step's "then", and what the test expects
// of the dragged part afterwards.
struct Fate {
    const char* then;
    // Home is the part's starting place, OnTarget is the target's position plus the step's "at"
    // offset, and Gone means the part is switched off, so its position is not checked.
    enum Where { Home, OnTarget, Gone } where;
    bool settled;
    // GoogleTest finds this friend by argument-dependent lookup and prints the fate's word for a
    // parameter. Without it the struct would be shown as raw bytes.
    friend void PrintTo(const Fate& f, std::ostream* os) { *os << f.then; }
};

class DropFates : public ::testing::TestWithParam<Fate> {};

// Both steps ask for the same tag "p", so the second one can be played only if the first left the
// part usable. That is how the test tells "back" from the two other fates by play and not just by
// position.
TEST_P(DropFates, TheTakenPartGoesWhereItsStepSays) {
    walkthrough::register_types_once();
    const Fate& f = GetParam();
    const SceneFile file(std::string(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5.4}]},
        {"name": "Lvl", "components": [{"type": "StepLevel", "steps": [
            {"kind": "drop", "part": "p", "target": "Lvl/Target", "then": ")") + f.then + R"(", "at": [0.5, 0]},
            {"kind": "drop", "part": "p", "target": "Lvl/Later"}]}],
         "children": [
            {"name": "Part", "tag": "p", "position": [-4, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1]}, {"type": "Itemdrag", "isTranslate": true}]},
            {"name": "Target", "position": [3, 1], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
            {"name": "Later", "position": [3, -3], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]}]}]})");
    // A level on its own: its last step finds no flow to show the panel, nor effects to play.
    missing_lines::Expected alone;
    platform::Harness h;
    ASSERT_TRUE(h.load_file(file.path()));
    h.frames(2);
    engine::GameObject& part = h.get("Lvl/Part");
    h.drag(part, h.get("Lvl/Target"));
    h.seconds(1);
    // The count is exactly 1 for every fate: the drop was accepted, and the second step is still
    // waiting for its own drag.
    EXPECT_EQ(h.get("Lvl").get_component<game::StepLevel>()->steps_done(), 1);
    EXPECT_EQ(part.active_self(), f.where != Fate::Gone);
    EXPECT_EQ(part.get_component<game::DragTool>()->settled, f.settled);
    if (f.where != Fate::Gone) {
        // The target stands at (3, 1) and the step's "at" is (0.5, 0), which gives (3.5, 1). A
        // part sent home is back at the (-4, 0) of the scene text.
        const engine::Vec3 want = f.where == Fate::OnTarget ? engine::Vec3{3.5f, 1, 0} : engine::Vec3{-4, 0, 0};
        EXPECT_NEAR(part.position().x, want.x, 1e-3f);
        EXPECT_NEAR(part.position().y, want.y, 1e-3f);
    }
    if (f.where == Fate::Home) {
        EXPECT_TRUE(part.get_component<engine::Collider2D>()->takes_part()) << "a tool sent back can be picked up";
        h.drag(part, h.get("Lvl/Later"));
        h.seconds(1);
        EXPECT_EQ(h.get("Lvl").get_component<game::StepLevel>()->steps_done(), 2) << "and used for the next step";
        EXPECT_TRUE(alone.contains("the level flow manager is missing")) << "the last step ends the level";
    }
}

INSTANTIATE_TEST_SUITE_P(Fates, DropFates,
                         ::testing::Values(Fate{"back", Fate::Home, false}, Fate{"fit", Fate::OnTarget, true},
                                           Fate{"hide", Fate::Gone, false}),
                         [](const auto& info) { return std::string(info.param.then); });

// A step table that must be refused or complained about, with the scene around it supplied by the
// test body.
struct BadTable {
    const char* name;
    const char* steps;     // the StepLevel's "steps"
    const char* expected;  // in a log line; empty: the file does not load
};

// The targets refer to the two children the test builds: Lvl/Box has a box collider but no
// TapTrigger or mask, and Lvl/Plain has no components at all. A row that should fail for its step
// alone therefore names Lvl/Box.
const BadTable kBadTables[] = {
    {"NoTarget", R"([{"kind": "tap"}])", "steps[0] has no target"},
    {"DropWithoutAPart", R"([{"kind": "drop", "target": "Lvl/Plain"}])", "steps[0] names no part"},
    {"DropOntoNoCollider", R"([{"kind": "drop", "part": "p", "target": "Lvl/Plain"}])", "which has no collider"},
    {"TapNotBound", R"([{"kind": "drop", "part": "p", "target": "Lvl/Box"}, {"kind": "tap", "target": "Lvl/Box"}])",
     "steps[1] taps Lvl/Box, whose TapTrigger does not bind \"Tapped\" to Lvl"},
    {"RubNoMask", R"([{"kind": "rub", "target": "Lvl/Box"}])", "which is not a mask"},
    {"UnknownKind", R"([{"kind": "twist", "target": "Lvl/Box"}])", ""},
    {"UnknownFate", R"([{"kind": "drop", "part": "p", "target": "Lvl/Box", "then": "keep"}])", ""},
};

class StepTables : public ::testing::TestWithParam<BadTable> {};

// The row's steps are spliced into a one-level scene and loaded, then the outcome is read from
// load_file or from the captured log, depending on whether the row expects a message.
TEST_P(StepTables, AreFaultsOfTheSceneFile) {
    walkthrough::register_types_once();
    const BadTable& t = GetParam();
    const SceneFile file(std::string(R"({"objects": [{"name": "Lvl", "components": [{"type": "StepLevel", "steps": )") +
                         t.steps + R"(}], "children": [{"name": "Box", "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
                            {"name": "Plain"}]}]})");
    bool loaded = false;
    // The capture starts before the harness exists and outlives it, so lines written while
    // loading, during the two frames and at teardown are all kept.
    engine::LogCapture log;
    {
        platform::Harness h;
        loaded = h.load_file(file.path());
        h.frames(2);
    }

    // An empty expectation stands for a load that fails. The row ends here because it makes no
    // claim about the log's wording.
    if (*t.expected == '\0') {
        EXPECT_FALSE(loaded);
        return;
    }
    ASSERT_TRUE(loaded);
    bool said = false;
    // The expected text is a fragment, so the rest of the line may differ, but the level must be
    // Error: the same words in a warning do not satisfy the row.
    for (const engine::LogLine& l : log.lines())
        said |= l.level == engine::LogLevel::Error && l.text.find(t.expected) != std::string::npos;
    EXPECT_TRUE(said) << "no error line with \"" << t.expected << "\"";
}

INSTANTIATE_TEST_SUITE_P(Bad, StepTables, ::testing::ValuesIn(kBadTables),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
