// Two levels played one after the other in one run: the phone is left halfway through its script (a
// delayed call pending, its skip context registered, the camera zoomed), then the drone is played to its
// end. Nothing of the phone is called back in the new scene, and the camera is back at its rest size.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/level_state.h"
#include "common/walkthrough.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/preferences.h"
#include "game/flow/changescene.h"
#include "game/flow/counter.h"
#include "game/levels/levelkit.h"
#include "levels/phone/phonescene.h"
#include "sdk/sdk.h"

namespace {

int completions(engine::World& w, const std::string& stage) {
    int n = 0;
    for (const auto& e : sdk::analytics_log(w))
        if (e.value("call", "") == "ProgressionEvent" && e.value("status", "") == "Completed" &&
            e.value("stage", "") == stage)
            ++n;
    return n;
}

TEST(LevelScope, ALevelThatWasLeftIsNeverCalledBack) {
    walkthrough::register_types_once();
    engine::LogCapture log;
    platform::Harness h;
    engine::World& w = h.world();
    sdk::install(w, {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    for (int i = 1; i <= 5; ++i) w.prefs().set_int("LevelS" + std::to_string(i), 1);

    // The phone up to its first rub: the rubbing hints' delayed calls are still pending.
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file("phone"), "rub Levels/Phone/Inside/DirtTop"));
    // The copy on the battery bay took the battery and holds the delayed calls.
    auto* bay = h.get("Levels/Phone/Targets/BatteryBay").get_component<game::phonescene>();
    ASSERT_NE(bay, nullptr);
    engine::Ref<game::phonescene> phone = bay->ref_as<game::phonescene>();
    EXPECT_TRUE(phone->is_invoking("IndicationOff"));
    ASSERT_NE(game::changescene::instance, nullptr);
    EXPECT_EQ(game::changescene::instance->current_skip_identifier(), "Phone");
    game::level::zoom(3, 0.5f);
    h.seconds(0.2);

    // Home from the settings panel, back through the menu to the selection screen, and the drone.
    ASSERT_TRUE(h.click(h.get("Hud/Settings")));
    h.seconds(0.3);
    ASSERT_TRUE(h.click(h.get("Overlay/SettingsPanel/Box/Home")));
    ASSERT_TRUE(h.run_until([&] { return h.find("Canvas/Play") && h.find("Canvas/Play")->active_in_hierarchy(); }, 15));
    EXPECT_FALSE(phone) << "the phone's controller went with its scene";
    h.seconds(1);
    ASSERT_TRUE(h.click(h.get("Canvas/Play")));
    h.seconds(6.5 + 5);
    ASSERT_TRUE(h.click(h.get("Selection/UI/Levels/Level6")));
    h.seconds(2);
    EXPECT_NEAR(engine::Camera::main(w)->orthographic_size(), 5.4f, 1e-4f) << "the camera is at rest again";
    EXPECT_EQ(game::changescene::instance->current_skip_identifier(), "") << "no phone context left behind";

    // The drone's whole script, from its first drop: the phone's pending calls and hooks stay silent.
    std::ifstream in(walkthrough::file("drone"));
    std::string line, rest;
    bool from = false;
    while (std::getline(in, line)) {
        from = from || line.rfind("drag Levels/DroneCamera/Broken/CameraCracked", 0) == 0;
        if (from && line.rfind("screenshot", 0) != 0) rest += line + "\n";
    }
    std::istringstream script(rest);
    const platform::ScriptResult r = platform::ScriptRunner(h).run(script, "drone (rest)");
    ASSERT_TRUE(r.ok) << r.message;

    EXPECT_TRUE(game::changescene::instance->Levelcomplete->active_in_hierarchy());
    EXPECT_EQ(completions(w, "Level6"), 1);
    EXPECT_EQ(completions(w, "Level1"), 0) << "the phone was left, not completed";
    EXPECT_EQ(level_state::count(w, "Levels/Phone"), 0) << "a fresh phone in the new scene";
    for (const engine::LogLine& l : log.lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

}  // namespace
