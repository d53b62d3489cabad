// Scripted play through the harness: a drag that lands a sprite on a trigger shows in the dump; scripts
// stop at the line that names a missing object or an unknown command; clicks, rubs, touches and focus
// changes reach the game through the real input path.
#include <gtest/gtest.h>

#include <utility>

#include <SDL.h>

#include <sstream>

#include "common/param_names.h"
#include "engine/core/engine_types.h"
#include "engine/store/preferences.h"
#include "engine/ui/button.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"
#include "platform_test_util.h"

namespace {

using nlohmann::json;
using platform_test::TempDir;

// Records what the input looked like over the frames it ran.
class InputWatch : public engine::Component {
public:
    // The highest number of touches seen in one frame, not the number of touches begun.
    int max_touches = 0;
    int held_frames = 0;
    // Each id once, in the order first seen, so a test can compare the whole list.
    std::vector<int> finger_ids;
    // The limits start inverted, so the first held frame sets both.
    float min_x = 1e9f, max_x = -1e9f;
    void update() override {
        engine::Input& in = world().input();
        max_touches = std::max(max_touches, in.touch_count());
        for (auto& t : in.touches())
            if (std::find(finger_ids.begin(), finger_ids.end(), t.finger_id) == finger_ids.end()) finger_ids.push_back(t.finger_id);
        // Touches and the pointer are tracked apart, which lets a test tell which of the two a
        // script command used.
        if (in.pointer_held()) {
            ++held_frames;
            min_x = std::min(min_x, in.pointer_position().x);
            max_x = std::max(max_x, in.pointer_position().x);
        }
    }
};

// The layout serves several tests. Tool and Bin are ten units apart, so a drag has real distance
// to cover. Two objects are called Twin, one of them reachable by path. Cover comes after Covered
// in the canvas and is larger, so it lies on top and catches a click meant for the button beneath.
constexpr const char* kDragScene = R"({"name": "Drag test", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Watch", "components": [{"type": "InputWatch"}]},
    {"name": "Tool", "position": [-5, 0],
     "components": [{"type": "SpriteRenderer", "sprite": "ui/icon_settings"}, {"type": "BoxCollider2D", "size": [1.6, 1.6]},
                    {"type": "Follower"}]},
    {"name": "Bin", "position": [5, -1],
     "components": [{"type": "SpriteRenderer", "sprite": "ui/panel_small"}, {"type": "BoxCollider2D", "size": [2, 2]},
                    {"type": "TriggerLog"}]},
    {"name": "Twin"}, {"name": "Group", "children": [{"name": "Twin"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "position": [700, 400], "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                                                {"type": "Image"}, {"type": "Button"}]},
        {"name": "Covered", "position": [1400, 400], "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                                                    {"type": "Image"}, {"type": "Button"}]},
        {"name": "Cover", "position": [1400, 400], "components": [{"type": "RectTransform", "sizeDelta": [300, 300]},
                                                                  {"type": "Image", "color": [0, 0, 0, 0.5]}]}]},
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]})";

class HarnessTest : public ::testing::Test {
protected:
    // Scene files name components by type, so the types must be registered before SetUp loads one.
    // The test framework runs this once per suite, and the fault suite below inherits it, so
    // registering twice in a process has to work.
    static void SetUpTestSuite() {
        engine::register_engine_types();
        platform_test::register_test_types();
        engine::TypeRegistry::get().add<InputWatch>("InputWatch");
    }

    void SetUp() override {
        scene = dir.write("drag.json", kDragScene);
        // A fatal failure here makes the framework skip the test body, so tests can rely on a
        // loaded scene.
        ASSERT_TRUE(h.load_file(scene.string()));
    }

    // Each call gets a new runner on the same harness: lines count from 1 again, but the world
    // keeps what earlier scripts did. The name given here begins the fault messages.
    platform::ScriptResult play(const std::string& script) {
        std::istringstream in(script);
        return platform::ScriptRunner(h).run(in, "test.script");
    }

    TempDir dir;
    platform::Harness h;
    std::filesystem::path scene;
};

TEST_F(HarnessTest, ScriptDragsASpriteOntoATriggerAndTheDumpShowsIt) {
    const auto dump_file = dir / "out/state.json";
    // Drops what was logged before, so that the count of the bin's lines below covers this script
    // alone.
    engine::Log::clear_recent();
    const platform::ScriptResult r = play(
        "# carry the tool to the bin\n"
        "wait 0.5\n"
        "drag Tool Bin   # the bin logs what lands in it\n"
        "pref Score 3\n"
        "dump \"" + dump_file.string() + "\"\n");
    ASSERT_TRUE(r.ok) << r.message;

    const json d = json::parse(platform_test::read_file(dump_file));
    EXPECT_EQ(d["scene"]["name"], scene.string());
    // The scene was loaded from a path, not from the build list, so it has no index there and its
    // path serves as its name.
    EXPECT_EQ(d["scene"]["index"], -1);
    // 30 frames of waiting, then press, 10 moves and release: a frame each.
    EXPECT_NEAR(d["time"]["real"].get<double>(), 42 / 60.0, 1e-6);
    EXPECT_NEAR(d["time"]["game"].get<double>(), 42 / 60.0, 1e-6);
    EXPECT_EQ(d["prefs"]["Score"], 3);
    EXPECT_EQ(d["analytics"], json::array());
    EXPECT_EQ(d["ads"], json::array());
    EXPECT_EQ(d["vibrations"], 0);
    EXPECT_EQ(d["urls"], json::array());
    int entered = 0;
    for (auto& line : d["log"])
        if (line["text"] == "Bin got Tool") ++entered;
    // Exactly one: the tool goes on moving inside the bin after it enters, and those frames must
    // not log it again.
    EXPECT_EQ(entered, 1) << d["log"].dump();

    // The tool was carried: it sits on the bin now.
    const engine::Vec3 tool = h.get("Tool").position();
    EXPECT_NEAR(tool.x, 5, 0.05);
    EXPECT_NEAR(tool.y, -1, 0.05);
    // pref saves at once.
    EXPECT_EQ(engine::Preferences::open(h.data_dir() / "prefs.sqlite3")->get_int("Score"), 3);
}

// One bad script, the line it must stop at, counted from 1, and a part of the message expected.
struct ScriptFault {
    const char* script;
    int line;
    const char* message;
};

class ScriptFaultTest : public HarnessTest, public ::testing::WithParamInterface<ScriptFault> {};

TEST_P(ScriptFaultTest, StopsAtTheLine) {
    const ScriptFault& c = GetParam();
    const platform::ScriptResult r = play(c.script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line);
    EXPECT_NE(r.message.find("test.script:" + std::to_string(c.line) + ": "), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptFaultTest,
    ::testing::Values(ScriptFault{"wait 0.1\n\n# nothing\ntap Nobody\nwait 1\n", 4, "no object named \"Nobody\""},
                      ScriptFault{"drag Tool Canvas/Nope\n", 1, "no object at \"Canvas/Nope\""},
                      ScriptFault{"wait 0.1\nfly Tool\n", 2, "unknown command \"fly\""},
                      ScriptFault{"tap Twin\n", 1, "2 objects are named \"Twin\""},
                      ScriptFault{"wait soon\n", 1, "usage: wait"},
                      ScriptFault{"key hyperspace\n", 1, "unknown key"},
                      ScriptFault{"wait 0.1\nsend Tool Explode\n", 2, "has the operation \"Explode\""},
                      ScriptFault{"tap \"Main Camera\nwait 1\n", 1, "quote"}),
    [](const auto& info) { return test_support::param_name(info.param.message); });

TEST_F(HarnessTest, PathsAndQuotedNamesFindObjects) {
    // The bare name Twin is ambiguous, but the path picks one of the two. The quotes keep the
    // space in Main Camera from splitting the name.
    EXPECT_TRUE(play("tap Group/Twin\ntap \"Main Camera\"\nkey escape\n").ok);
}

TEST_F(HarnessTest, ClickGoesThroughTheUi) {
    int clicks = 0, covered = 0;
    // The listeners hold references to these local counters, so no click may reach the buttons
    // after the test returns.
    h.get("Play").get_component<engine::Button>()->add_listener([&] { ++clicks; });
    h.get("Covered").get_component<engine::Button>()->add_listener([&] { ++covered; });
    EXPECT_TRUE(play("click Play\nclick Canvas/Play\n").ok);
    EXPECT_EQ(clicks, 2);

    engine::LogCapture log;
    // The click fails because another object lies on top at that point, and the log has to name
    // both. Cover has no button, yet it still blocks the one below.
    EXPECT_FALSE(h.click(h.get("Covered")));
    EXPECT_EQ(covered, 0);
    EXPECT_TRUE(log.contains("click Canvas/Covered: the pointer lands on Canvas/Cover"));
}

TEST_F(HarnessTest, RubStrokesAcrossTheObjectAndTouchUsesTwoFingers) {
    auto* watch = h.get("Watch").get_component<InputWatch>();
    ASSERT_TRUE(play("rub Bin 1\n").ok);
    // One second is 60 frames; the margin of two leaves room for the press and the release.
    EXPECT_GE(watch->held_frames, 58);
    // Rubbing moves the pointer and starts no touch, so the 2 seen further down comes from the
    // touch command alone.
    EXPECT_EQ(watch->max_touches, 0);
    const engine::Rect bounds = h.screen_bounds(h.get("Bin"));
    // Strokes go from one side of the object to the other.
    EXPECT_LT(watch->min_x, bounds.x + bounds.w * 0.2f);
    EXPECT_GT(watch->max_x, bounds.x + bounds.w * 0.8f);

    ASSERT_TRUE(play("touch Bin 0.5\n").ok);
    EXPECT_EQ(watch->max_touches, 2);
    EXPECT_EQ(watch->finger_ids, (std::vector<int>{0, 1}));
}

TEST_F(HarnessTest, MinimisingPausesWhileLosingFocusOnlySavesPreferences) {
    // Counts the pauses and resumes it is told of, and stays in the world through all the rows.
    auto& pauser = h.world().create_object("Pauser").add_component<platform_test::PauseLog>();
    struct Row {
        Uint8 away, back;
        bool pauses;
    };
    const Row rows[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true},
        {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, true},
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED, true},
    };
    int coins = 0;
    bool first = true;
    for (const Row& r : rows) {
        // The counters keep growing from row to row, so each row compares against its own starting
        // values.
        const int pauses = pauser.pauses, resumes = pauser.resumes;
        // A new value every time, so that there is something unsaved for the event to save.
        h.world().prefs().set_int("Coins", ++coins);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = r.away;
        SDL_PushEvent(&e);
        SDL_PushEvent(&e);  // a second one is not a second pause
        // The pushed events wait in SDL's queue until a frame takes them out, so nothing has
        // happened before this call.
        h.frame();
        EXPECT_EQ(pauser.pauses - pauses, r.pauses ? 1 : 0) << int(r.away);
        EXPECT_FALSE(h.world().prefs().pending()) << int(r.away);  // saved
        // True for the first row alone. That is the focus row, which does not pause, so the stored
        // file shows that saving does not depend on a pause.
        if (std::exchange(first, false)) {
            EXPECT_EQ(engine::Preferences::open(h.data_dir() / "prefs.sqlite3")->get_int("Coins"), coins);
        }

        // The event is reused with its type unchanged; just the kind of window event differs.
        e.window.event = r.back;
        SDL_PushEvent(&e);
        h.frame();
        EXPECT_EQ(pauser.resumes - resumes, r.pauses ? 1 : 0) << int(r.back);
    }
}

TEST_F(HarnessTest, QuitEndsTheScript) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    const platform::ScriptResult r = play("wait 0.1\ntap Nobody\n");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(r.line, 1);
}

}  // namespace
