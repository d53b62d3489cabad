// The gameplay scene file itself, played through its own buttons: the level arrays share the level index,
// each tile opens its own level, the skip offer and the reward panel work over the levels and the settings
// panel, and the screens draw what they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/flow/LevelState.h"
#include "levels/phone/phonescene.h"
#include "common/levels.h"
#include "gameplay_world.h"
#include "platform/sdl/asset_loaders.h"

namespace {

using namespace gameplay_test;

// The devices in the selection screen's order, as the level list gives them.
const std::vector<game::LevelEntry>& kLevels = test_support::levels();
const int kCount = static_cast<int>(kLevels.size());

std::string tile(int index) { return "Selection/UI/Levels/Level" + std::to_string(index + 1); }

// The selection screen of a returning player with levels 0..last_open unlocked, after its opening.
void open_selection(Game& g, int last_open) {
    g.world.prefs().set_int("firsttime", 1);
    for (int i = 1; i <= last_open; ++i) g.world.prefs().set_int("LevelS" + std::to_string(i), 1);
    ASSERT_TRUE(g.open_gameplay());
    g.harness.seconds(5);
}

// Starts a level through its tile, turning the page first when the tile is on the second one.
void start_level(Game& g, int index) {
    if (index >= 8) {
        ASSERT_TRUE(g.harness.click(g.get("Selection/UI/Right")));
        g.harness.seconds(0.2);
    }
    ASSERT_TRUE(g.harness.click(g.get(tile(index))));
    g.harness.seconds(1.5);
}

TEST(GameplayScene, LevelArraysShareTheLevelIndex) {
    Game g;
    open_selection(g, 0);
    game::changescene& f = g.flow();
    ASSERT_EQ(static_cast<int>(f.levels.size()), kCount);
    EXPECT_EQ(f.levelButtons.size(), f.levels.size());
    EXPECT_EQ(f.locks.size(), f.levels.size());
    EXPECT_EQ(f.newsprites.size(), f.levels.size());
    EXPECT_EQ(f.Levels1.size(), f.levels.size());
    auto* pager = game::nextlevelscripts::instance.get();
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->buttons.size(), f.levels.size());
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(kLevels[i].object);
        engine::GameObject* entry = f.levels[i].get();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(f.levelButtons[i].get(), entry->get_component<engine::Button>());
        EXPECT_EQ(pager->buttons[i].get(), entry);
        EXPECT_EQ(f.locks[i]->parent(), entry);
        EXPECT_EQ(f.newsprites[i]->parent(), entry);
        EXPECT_NE(f.newsprites[i]->get_component<engine::Animator>()->find_state("lockanimation"), nullptr);
        auto* icon = g.get(tile(i) + "/Icon").get_component<engine::Image>();
        ASSERT_TRUE(icon->sprite());
        EXPECT_EQ(icon->sprite()->asset_name(), kLevels[i].icon);
        EXPECT_EQ(f.Levels1[i]->name(), kLevels[i].object);
        EXPECT_FALSE(f.Levels1[i]->active_self());
        if (i == 0) {
            EXPECT_FALSE(f.Levels1[i]->get_components_in_children<game::phonescene>(true).empty());
        }
    }
    EXPECT_EQ(f.level20.get(), f.Levels1[kCount - 1].get()) << "no Next after the last level";
}

// The pager lays the tiles out four to a row, two rows to a page, a short last row centred: for however
// many levels the list holds, each tile at the x its place in a row of that many tiles takes.
TEST(GameplayScene, TilesAreLaidOutByPage) {
    Game g;
    open_selection(g, 0);
    // By the number of tiles in the row: their x, left to right.
    const std::vector<std::vector<float>> row_x = {{0}, {-160, 160}, {-320, 0, 320}, {-480, -160, 160, 480}};
    const float row_y[] = {150, -220};
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(kLevels[i].object);
        const int on_page = i % 8, row = on_page / 4, first_of_row = i - on_page % 4;
        const int in_row = std::min(4, kCount - first_of_row);
        const engine::Vec3 p = g.get(tile(i)).local_position();
        EXPECT_FLOAT_EQ(p.x, row_x[static_cast<std::size_t>(in_row - 1)][static_cast<std::size_t>(on_page % 4)]);
        EXPECT_FLOAT_EQ(p.y, row_y[row]);
        EXPECT_EQ(g.get(tile(i) + "/Name/Text").get_component<engine::Text>()->text(), kLevels[i].title);
    }
}

// Every level carries its own state on its root; its stage panels and the stages that take masks are real
// objects inside that level, and none shows on the selection screen.
TEST(GameplayScene, EveryLevelOwnsItsStagePanels) {
    Game g;
    open_selection(g, 0);
    const game::changescene& f = g.flow();
    ASSERT_EQ(static_cast<int>(f.Levels1.size()), kCount);
    const std::map<std::string, std::pair<std::size_t, std::size_t>> stages_and_mask_rows = {
        {"Phone", {1, 1}}, {"DslrCamera", {1, 1}}, {"GameConsole", {2, 1}}, {"Calculator", {3, 2}}, {"Oven", {1, 1}}};
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(kLevels[i].object);
        engine::GameObject* root = f.Levels1[i].get();
        ASSERT_NE(root, nullptr);
        const auto* s = root->get_component<game::LevelState>();
        ASSERT_NE(s, nullptr) << "the level's scene file carries its state";
        const auto it = stages_and_mask_rows.find(kLevels[i].object);
        const auto want = it == stages_and_mask_rows.end() ? std::pair<std::size_t, std::size_t>{0, 0} : it->second;
        EXPECT_EQ(s->stages.size(), want.first);
        EXPECT_EQ(s->maskStages.size(), want.second);
        std::vector<const engine::GameObject*> panels;
        for (const auto& p : s->stages) panels.push_back(p.get());
        for (const auto& m : s->maskStages) panels.push_back(m.stage.get());
        for (const engine::GameObject* p : panels) {
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->active_in_hierarchy()) << "no stage panel counts on the selection screen";
            EXPECT_EQ(game::LevelState::of(*p), s) << p->path() << " lies in its own level";
        }
    }
}

// Each level plays to its end in its own walkthrough (tests/levels); here each tile opens its own panel.
TEST(GameplayScene, EachTileStartsItsOwnLevel) {
    for (int i = 1; i < kCount; ++i) {
        SCOPED_TRACE(kLevels[i].object);
        Game g;
        open_selection(g, i);
        start_level(g, i);
        game::changescene& f = g.flow();
        EXPECT_EQ(game::changescene::LevelSelectedValue, i);
        for (int j = 0; j < kCount; ++j) EXPECT_EQ(f.Levels1[j]->active_self(), j == i) << j;
        EXPECT_EQ(g.progressions("Level_" + std::to_string(i + 1), "Started"), 1);
        // The skip offer runs while the successor is locked.
        const bool last = i == kCount - 1;
        EXPECT_EQ(f.skip_flow_active(), !last);
    }
}

TEST(GameplayScene, SkipOfferOpensOverTheSettingsPanelAndNoWaitsForTheGameClock) {
    Game g;
    open_selection(g, 0);
    start_level(g, 0);
    const double started = g.world.clock().real_time() - 1.5;
    ASSERT_TRUE(g.harness.click(g.get("Hud/Settings")));
    g.harness.frames(2);
    EXPECT_EQ(g.world.time_scale(), 0.0f);
    EXPECT_TRUE(game::MainMenu::settingPanelCheck);

    engine::GameObject& popup = g.root("SkipOffer");
    ASSERT_TRUE(g.harness.run_until([&] { return popup.active_self(); }, 61));
    EXPECT_NEAR(g.world.clock().real_time() - started, 60.0, 0.05);
    g.harness.seconds(10);
    EXPECT_FALSE(g.active("SkipOffer/Box/No")) << "the game clock still stands";

    // The paused game's settings panel stays on top; closing it lets the clock run again.
    EXPECT_FALSE(g.harness.click(g.get("SkipOffer/Box/Yes"))) << "the offer waits under the settings panel";
    EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 0);
    ASSERT_TRUE(g.harness.click(g.get("Overlay/SettingsPanel/Box/Close")));
    EXPECT_EQ(g.world.time_scale(), 1.0f);
    EXPECT_FALSE(game::MainMenu::settingPanelCheck);
    g.harness.seconds(2.9);
    EXPECT_FALSE(g.active("SkipOffer/Box/No"));
    g.harness.seconds(0.2);
    EXPECT_TRUE(g.active("SkipOffer/Box/No"));

    // No: the offer comes back a full minute later.
    ASSERT_TRUE(g.harness.click(g.get("SkipOffer/Box/No")));
    const double declined = g.world.clock().real_time();
    EXPECT_FALSE(popup.active_self());
    EXPECT_TRUE(g.active("Hud/SkipButton"));
    ASSERT_TRUE(g.harness.run_until([&] { return popup.active_self(); }, 61));
    EXPECT_NEAR(g.world.clock().real_time() - declined, 60.0, 0.05);
    EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 0);
}

TEST(GameplayScene, RewardPanelOverTheLevelOfflineAndOnline) {
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        Game g(!online);
        open_selection(g, 0);
        start_level(g, 0);
        engine::GameObject& panel = g.get("Rewards/RewardPanel");
        engine::GameObject* home = panel.parent();
        ASSERT_TRUE(g.harness.click(g.get("Hud/RewardButton")));
        EXPECT_TRUE(panel.active_self());
        EXPECT_TRUE(g.flow().reward_panel_visible());
        ASSERT_NE(panel.parent(), home);
        EXPECT_EQ(panel.parent()->name(), "RewardOverlayCanvas") << "lifted above everything else";
        const std::string box = panel.parent()->name() + "/RewardPanel/Box/";

        ASSERT_TRUE(g.harness.click(g.get(box + "Watch")));
        if (!online) {
            EXPECT_TRUE(g.root("NoInternet").active_self());
            g.harness.seconds(2.1);
            EXPECT_FALSE(g.root("NoInternet").active_self());
            EXPECT_TRUE(panel.active_self()) << "nothing else changes offline";
            ASSERT_TRUE(g.harness.click(g.get(box + "NoThanks")));
            EXPECT_FALSE(panel.active_self());
            EXPECT_EQ(panel.parent(), home) << "put back where it was";
            EXPECT_TRUE(g.flow().skip_flow_active());
            EXPECT_EQ(g.pref("LevelS1", 0), 0);
        } else {
            EXPECT_EQ(g.ad_calls("ShowRewardedAd"), 1);
            ASSERT_TRUE(g.harness.run_until([&] { return g.pref("LevelS1", 0) == 1; }, 6));
            EXPECT_EQ(g.ad_events("Reward", "LevelUnlock"), 1);
            g.harness.frames(2);
            EXPECT_TRUE(g.root("LevelComplete").active_self());
            EXPECT_FALSE(panel.active_self());
            EXPECT_FALSE(g.flow().skip_flow_active());
        }
    }
}

// Mean colour of a small square of the picture around a screen point (logical pixels, bottom-left origin).
engine::Color32 colour_at(const engine::Texture& shot, const engine::World& w, engine::Vec2 p) {
    const int cx = static_cast<int>(p.x * shot.width() / w.screen().width);
    const int cy = static_cast<int>(p.y * shot.height() / w.screen().height);
    int r = 0, gr = 0, b = 0, n = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
            const engine::Color32 c = shot.get_pixel(x, y);
            r += c.r, gr += c.g, b += c.b, ++n;
        }
    return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(gr / n), static_cast<std::uint8_t>(b / n), 255};
}

// The padlock's and the full star's yellows; not the grey empty star, the teal tiles or the icons.
bool golden(engine::Color32 c) { return c.r > 200 && c.g > 130 && c.b + 50 < c.g; }

// A screenshot of the frame as it is now, read back.
std::shared_ptr<engine::Texture> picture(Game& g, const std::string& name) {
    const fs::path file = g.harness.data_dir() / (name + ".png");
    if (!g.harness.screenshot(file)) return nullptr;
    return platform::load_texture_file(file);
}

TEST(GameplayScene, ScreensDrawTheLocksAndTheRevealedStars) {
    Game g;
    open_selection(g, 0);
    const auto selection = picture(g, "selection");
    ASSERT_TRUE(selection);
    // A locked tile shows its padlock; the open one shows its icon there instead.
    const auto padlock_drawn = [&](int index) {
        const engine::Vec2 p = g.harness.screen_point(g.get(tile(index) + "/Lock/Padlock"));
        const engine::Color32 c = colour_at(*selection, g.world, p);
        return golden(c);
    };
    EXPECT_TRUE(padlock_drawn(1));
    EXPECT_TRUE(padlock_drawn(7));
    EXPECT_FALSE(padlock_drawn(0));

    start_level(g, 0);
    g.flow().Levelcomplete->set_active(true);
    g.harness.frames(2);
    const engine::Vec2 star = g.harness.screen_point(g.get("LevelComplete/Box/Stars/Star1"));
    const auto start = picture(g, "complete_start");
    // The big star has grown by 2 s; the interstitial covers the screen from 7 s.
    g.harness.seconds(3);
    const auto done = picture(g, "complete");
    ASSERT_TRUE(start && done);
    // The big star is an empty grey slot at first and golden once revealed.
    EXPECT_FALSE(golden(colour_at(*start, g.world, star)));
    const engine::Color32 after = colour_at(*done, g.world, star);
    EXPECT_TRUE(golden(after)) << int(after.r) << "," << int(after.g) << "," << int(after.b);
}

}  // namespace
