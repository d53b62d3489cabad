// The level HUD's step bar over every level's walkthrough, watched frame by frame: it never goes back within
// a play, stays short of full until the level-complete panel comes and is full exactly then, the level's
// steps in levels.json are the number of steps its walkthrough reported, and it is hidden whenever no
// level is being played (selection, story, loading curtain) or a panel lies over the level.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/flow/StepProgress.h"
#include "game/flow/changescene.h"
#include "common/levels.h"
#include "common/walkthrough.h"
#include "sdk/sdk.h"

namespace {

using BarCase = game::LevelEntry;

class BarWatch {
public:
    explicit BarWatch(platform::Harness& h) : h_(h) {}

    void frame() {
        const game::StepProgress* bar = game::StepProgress::instance.get();
        if (!bar || done_) return;
        const engine::GameObject* shown = bar->bar.get();
        const bool visible = shown && shown->active_in_hierarchy();
        const float f = bar->fill ? bar->fill->fill_amount() : -1;
        const bool panel = active("LevelComplete");
        if (visible && (bar->level() < 0 || active("Selection") || active("Story") || active("Loading") || panel))
            fault("shown outside a level's play at " + std::to_string(frames_));
        if (bar->level() >= 0) {
            level_ = bar->level();
            if (f + 1e-6f < last_) fault("went back from " + std::to_string(last_) + " to " + std::to_string(f));
            last_ = f;
            seen_ = seen_ || visible;
            if (!panel && f >= 1) fault("full before the panel, at " + std::to_string(bar->done()) + " steps");
            if (panel) {
                if (f < 1) fault("not full when the panel came: " + std::to_string(f));
                steps_ = bar->done();
                total_ = bar->totals.size() > static_cast<std::size_t>(level_) ? bar->totals[level_] : -1;
                done_ = true;
            }
        }
        ++frames_;
    }

    bool completed() const { return done_; }
    bool seen() const { return seen_; }
    int level() const { return level_; }
    int steps() const { return steps_; }
    int total() const { return total_; }
    const std::string& faults() const { return faults_; }

private:
    bool active(const char* path) const {
        const engine::GameObject* o = h_.find(path);
        return o && o->active_in_hierarchy();
    }
    void fault(const std::string& what) {
        if (faults_.size() < 600) faults_ += what + "\n";
    }

    platform::Harness& h_;
    long frames_ = 0;
    float last_ = 0;
    bool done_ = false, seen_ = false;
    int level_ = -1, steps_ = -1, total_ = -1;
    std::string faults_;
};

class StepBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(StepBar, FillsStepByStepAndIsFullExactlyWhenTheLevelIsComplete) {
    walkthrough::register_types_once();
    platform::Harness h;
    sdk::install(h.world(), {h.data_dir(), std::string(MENDERY_ASSETS_DIR) + "/config"});
    ASSERT_TRUE(h.load(0));
    BarWatch watch(h);
    h.on_frame([&] { watch.frame(); });
    ASSERT_TRUE(walkthrough::play(h, walkthrough::file(GetParam().name)));
    h.on_frame({});
    EXPECT_EQ(watch.faults(), "");
    ASSERT_TRUE(watch.completed()) << "the level-complete panel never came";
    EXPECT_EQ(watch.level(), GetParam().number - 1);
    EXPECT_TRUE(watch.seen()) << "never shown during the level";
    EXPECT_EQ(watch.total(), watch.steps()) << "levels.json's steps for " << GetParam().name
                                            << " is not the steps its walkthrough took";
}

INSTANTIATE_TEST_SUITE_P(Levels, StepBar, ::testing::ValuesIn(test_support::levels()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
