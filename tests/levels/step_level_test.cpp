// A StepLevel table that a player could never finish is a fault of its scene file: the file does not load
// (a step kind or a part's fate it does not know), or each step that cannot be played is named on the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/walkthrough.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

struct BadTable {
    const char* name;
    const char* steps;     // the StepLevel's "steps"
    const char* expected;  // in a log line; empty: the file does not load
};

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

TEST_P(StepTables, AreFaultsOfTheSceneFile) {
    walkthrough::register_types_once();
    const BadTable& t = GetParam();
    std::string templ = (fs::temp_directory_path() / "mendery-step-table-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path dir = templ;
    const fs::path file = dir / "level.json";
    std::ofstream(file) << R"({"objects": [{"name": "Lvl", "components": [{"type": "StepLevel", "steps": )" << t.steps
                        << R"(}], "children": [{"name": "Box", "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
                            {"name": "Plain"}]}]})";
    bool loaded = false;
    engine::LogCapture log;
    {
        platform::Harness h;
        loaded = h.load_file(file.string());
        h.frames(2);
    }
    fs::remove_all(dir);

    if (*t.expected == '\0') {
        EXPECT_FALSE(loaded);
        return;
    }
    ASSERT_TRUE(loaded);
    bool said = false;
    for (const engine::LogLine& l : log.lines())
        said |= l.level == engine::LogLevel::Error && l.text.find(t.expected) != std::string::npos;
    EXPECT_TRUE(said) << "no error line with \"" << t.expected << "\"";
}

INSTANTIATE_TEST_SUITE_P(Bad, StepTables, ::testing::ValuesIn(kBadTables),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
