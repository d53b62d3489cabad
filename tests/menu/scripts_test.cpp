// The real executable plays the scripts in scripts/ headless on a fresh data folder; the checks read the
// state dumps the scripts write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Scripted : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mendery_menu_scripts_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs one script on the test's data folder; true when the executable exits with 0.
    bool play(const std::string& script) {
        const fs::path file = fs::path(MENDERY_ASSETS_DIR).parent_path() / "tests/menu/scripts" / script;
        const std::string cmd = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                std::string(MENDERY_BINARY_DIR) + "/mendery' --headless --data-dir data --script '" +
                                file.string() + "' > run.log 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    json dump(const std::string& name) {
        std::ifstream in(dir / name);
        if (!in) {
            ADD_FAILURE() << "no dump " << name;
            return json::object();
        }
        return json::parse(in);
    }
    static int pref(const json& d, const char* key, int def = -1) {
        return d["prefs"].contains(key) ? d["prefs"][key].get<int>() : def;
    }
    static bool has_event(const json& d, const std::string& name) {
        for (const auto& e : d["analytics"])
            if (e.value("name", "") == name) return true;
        return false;
    }

    fs::path dir;
};

TEST_F(Scripted, FreshLaunchShowsTheMenuAtSixSecondsThenPlayGoesThroughTheLoadingScene) {
    ASSERT_TRUE(play("first_launch.txt"));

    const json splash = dump("splash.json");
    EXPECT_EQ(splash["scene"]["index"], 0);
    EXPECT_TRUE(splash["prefs"].empty());

    const json menu = dump("menu.json");
    EXPECT_EQ(menu["scene"]["name"], "1.MainMenu");
    EXPECT_EQ(pref(menu, "StartPolicy"), 100);
    EXPECT_EQ(pref(menu, "ConsentSet"), -1);
    EXPECT_EQ(menu["vibrations"], 1);  // nothing stored: vibration on, one buzz when the menu opens
    EXPECT_TRUE(has_event(menu, "Applovin_OpenApp_Displayed"));

    const json loading = dump("loading.json");
    EXPECT_EQ(loading["scene"]["index"], 2);
    EXPECT_EQ(pref(loading, "ConsentSet"), 1);
    EXPECT_TRUE(has_event(loading, "PlayBtnPressed"));
    EXPECT_EQ(dump("still_loading.json")["scene"]["index"], 2);
    EXPECT_EQ(dump("gameplay.json")["scene"]["index"], 3);
}

TEST_F(Scripted, SettingsSwitchesSurviveARestart) {
    ASSERT_TRUE(play("switches_off.txt"));
    ASSERT_TRUE(play("restart.txt"));
    const json again = dump("menu_again.json");
    EXPECT_EQ(again["scene"]["name"], "1.MainMenu");
    EXPECT_EQ(pref(again, "MusicOn"), 0);
    EXPECT_EQ(pref(again, "SoundOn"), 0);
    EXPECT_EQ(pref(again, "VibrationOn"), 0);
    // The second launch read the stored switch: no buzz, and the notice stayed closed with the consent kept.
    EXPECT_EQ(again["vibrations"], 0);
    EXPECT_EQ(pref(again, "ConsentSet"), 1);
}

}  // namespace
