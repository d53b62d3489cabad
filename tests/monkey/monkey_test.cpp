// A seeded monkey: random pointer, touch, key and pause input through the engine's real input path, across
// every scene of the build list, in the headless game. Every event is recorded as it is fed, so a run that
// crashes (or trips a sanitizer) leaves a script that replays it:
//   mendery --headless --scene N --script monkey-SCENE-SEED.txt
// MENDERY_MONKEY_SEED picks the seed (default 1), MENDERY_MONKEY_EVENTS the events per scene (default 2500),
// MENDERY_MONKEY_KEEP=1 keeps the scripts of passing runs too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/store/preferences.h"
#include "engine/ui/rect_transform.h"
#include "game/game_types.h"
#include "platform/sdl/harness.h"
#include "sdk/sdk.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;

long env_number(const char* name, long def) {
    const char* v = std::getenv(name);
    if (!v || !*v) return def;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end && *end == '\0' && n >= 0 ? n : def;
}

// Things a finger could land on: every active object with a UI rectangle or a collider.
std::vector<engine::GameObject*> targets(engine::World& w) {
    std::vector<engine::GameObject*> out;
    w.for_each_object([&](engine::GameObject& o) {
        if (o.destroyed() || !o.active_in_hierarchy()) return;
        if (o.get_component<engine::RectTransform>() || o.get_component<engine::Collider2D>()) out.push_back(&o);
    });
    return out;
}

class Monkey {
public:
    Monkey(std::uint32_t seed, int scene) : rng_(seed * 7919u + static_cast<std::uint32_t>(scene)), scene_(scene) {}

    // Feeds `events` events into a game booted at the scene; a game that quits (the back key on the menu)
    // is booted again. What went wrong, or empty.
    std::string run(long events, const fs::path& record) {
        while (events > 0) {
            platform::Harness h;
            sdk::install(h.world(), {h.data_dir(), fs::path(MENDERY_ASSETS_DIR) / "config"});
            std::string error;
            if (!h.runtime().record_to(record, "# monkey; replay with: mendery --headless --scene " + std::to_string(scene_) +
                                                   " --script " + record.filename().string(), error))
                return error;
            if (pick(2) == 0) {
                h.runtime().note_pref("firsttime", 1);
                h.world().prefs().set_int("firsttime", 1);
            }
            if (!h.load(scene_)) return "scene " + std::to_string(scene_) + " did not load";
            while (events > 0 && !h.runtime().quit_requested()) {
                one_event(h);
                --events;
                if (h.world().active_scene_index() < 0) return "no scene is loaded after an event";
            }
            if (!h.runtime().stop_recording()) return "the recording could not be written";
        }
        return {};
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    Vec2 anywhere() {
        return {static_cast<float>(pick(1920 * 4)) / 4, static_cast<float>(pick(1080 * 4)) / 4};
    }
    Vec2 somewhere(platform::Harness& h) {
        auto all = targets(h.world());
        if (all.empty() || pick(3) == 0) return anywhere();
        const Vec2 p = h.screen_point(*all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))]);
        return {p.x + static_cast<float>(pick(41) - 20), p.y + static_cast<float>(pick(41) - 20)};
    }

    void one_event(platform::Harness& h) {
        engine::Input& in = h.input();
        switch (pick(20)) {
            case 0: case 1: case 2: case 3: case 4: in.feed_pointer_move(pointer_ = somewhere(h)); break;
            case 5: case 6: {
                const Vec2 to = somewhere(h);  // a drag in steps
                for (int i = 1; i <= 5; ++i) {
                    in.feed_pointer_move(pointer_ + (to - pointer_) * (static_cast<float>(i) / 5));
                    h.frame();
                }
                pointer_ = to;
                break;
            }
            case 7: case 8: case 9: in.feed_pointer_button(held_ = !held_); break;
            case 10: case 11: case 12: {
                const int f = pick(3);
                if (!fingers_[f]) {
                    in.begin_touch(f, somewhere(h));
                    fingers_[f] = true;
                } else if (pick(3) == 0) {
                    in.end_touch(f, anywhere());
                    fingers_[f] = false;
                } else {
                    in.move_touch(f, somewhere(h));
                }
                break;
            }
            case 13: {
                static constexpr engine::Key kKeys[] = {engine::Key::Escape, engine::Key::Enter, engine::Key::Space,
                                                        engine::Key::F1, engine::Key::Left};
                in.feed_key(kKeys[pick(5)], pick(2) == 0);
                break;
            }
            case 14: h.runtime().pause(paused_ = !paused_); break;
            default: {
                const int n = pick(4) == 0 ? 30 + pick(200) : 1 + pick(6);  // now and then long enough for a tween
                for (int i = 0; i < n && !h.runtime().quit_requested(); ++i) h.frame();
            }
        }
        h.frame();
    }

    std::mt19937 rng_;
    int scene_;
    Vec2 pointer_{960, 540};
    bool held_ = false, paused_ = false;
    bool fingers_[3] = {false, false, false};
};

class MonkeyTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { game::register_game_types(); }
};

TEST_P(MonkeyTest, RandomInputNeverBreaksTheGame) {
    const auto seed = static_cast<std::uint32_t>(env_number("MENDERY_MONKEY_SEED", 1));
    const long events = env_number("MENDERY_MONKEY_EVENTS", 2500);
    const fs::path record = fs::current_path() / ("monkey-" + std::to_string(GetParam()) + "-" + std::to_string(seed) + ".txt");
    SCOPED_TRACE("seed " + std::to_string(seed) + "; the events are in " + record.string());
    const std::string wrong = Monkey(seed, GetParam()).run(events, record);
    EXPECT_EQ(wrong, "");
    // Kept for the replay when something went wrong (or MENDERY_MONKEY_KEEP asks for it).
    if (wrong.empty() && !HasFailure() && env_number("MENDERY_MONKEY_KEEP", 0) == 0) fs::remove(record);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, MonkeyTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "Scene" + std::to_string(info.param); });

}  // namespace
