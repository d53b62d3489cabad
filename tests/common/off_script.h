#pragma once
// What the off-script step tests of every level share: a walkthrough played with a move put in, and the two
// answers a move can get — refused (nothing counts, the part is back where it was picked up) or out of reach
// (a carry neither moves the part nor counts).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "common/walkthrough.h"
#include "game/flow/changescene.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"

namespace off_script {

// The walkthrough of `device` with `move` played before its first line that starts with `at`; with
// `resume`, the walkthrough's own lines from `at` up to the one that starts with `resume` are left out.
inline ::testing::AssertionResult play_with(platform::Harness& h, const std::string& device, const std::string& at,
                                            const std::string& move, const std::string& resume) {
    std::ifstream in(walkthrough::file(device));
    std::string line, lines;
    bool inserted = false, skipping = false;
    while (std::getline(in, line)) {
        if (!inserted && line.rfind(at, 0) == 0) {
            lines += move + "\n";
            inserted = true;
            skipping = !resume.empty();
        }
        if (skipping && line.rfind(resume, 0) == 0) skipping = false;
        if (!skipping && line.rfind("screenshot", 0) != 0) lines += line + "\n";
    }
    if (!inserted) return ::testing::AssertionFailure() << "the walkthrough has no line \"" << at << "\"";
    std::istringstream script(lines);
    const platform::ScriptResult r = platform::ScriptRunner(h).run(script, device + " off script");
    if (!r.ok) return ::testing::AssertionFailure() << r.line << ": " << r.message;
    return ::testing::AssertionSuccess();
}

// One off-script move in a level's walkthrough: where it comes, its script lines, where the walkthrough goes on
// ("" at `at`), and what it must have left, checked once the level is done.
struct Case {
    const char* name;
    const char* at;      // the walkthrough line the move comes before
    const char* move;    // script lines
    const char* resume;  // where the walkthrough goes on
    std::function<void(platform::Harness&)> check;
};
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Plays `device`'s walkthrough from a fresh start with the case's move put in, through to the
// level-complete panel, and runs the case's check; `counts` checks the level's counts at the end.
inline void expect_level_finishes(const std::string& device, const Case& c,
                                  const std::function<void(platform::Harness&)>& counts) {
    walkthrough::register_types_once();
    platform::Harness h;
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    ASSERT_TRUE(play_with(h, device, c.at, c.move, c.resume));
    auto* flow = game::changescene::instance.get();
    ASSERT_NE(flow, nullptr);
    ASSERT_NE(flow->Levelcomplete.get(), nullptr);
    EXPECT_TRUE(flow->Levelcomplete->active_in_hierarchy()) << "the level-complete panel";
    if (counts) counts(h);
    if (c.check) c.check(h);
}

// Carries `what` onto `target` on a level stage and expects it refused: nothing counts and it is back where
// it was picked up.
template <class Stage>
void expect_refused(Stage& s, const std::string& what, const std::string& target) {
    const int before = s.count();
    const auto home = s.at(what).position();
    s.carry(what, target);
    EXPECT_EQ(s.count(), before) << what << " onto " << target;
    s.seconds(0.6);
    EXPECT_NEAR(s.at(what).position().x, home.x, 1e-3) << what << " goes back";
    EXPECT_NEAR(s.at(what).position().y, home.y, 1e-3) << what << " goes back";
}

// Out of reach (in for good, under a cover, or waiting off its turn): a carry neither moves it nor counts.
template <class Stage>
void expect_stays(Stage& s, const std::string& what, const std::string& target) {
    const int before = s.count();
    const auto where = s.at(what).position();
    s.carry(what, target);
    s.seconds(0.6);
    EXPECT_EQ(s.count(), before) << what;
    EXPECT_NEAR(s.at(what).position().x, where.x, 1e-3) << what << " does not move";
    EXPECT_NEAR(s.at(what).position().y, where.y, 1e-3) << what << " does not move";
}

}  // namespace off_script
