#pragma once
// The level HUD's small step bar: steps done of the level's steps. Steps report through level::step_done()
// (a drop a step took, a mask rubbed clean, a tap on a tappable part) and the level's end through
// level::complete_level(). The bar holds one step short of full until the level-complete panel comes, so
// it is full exactly then, and it never goes back within a play. It shows only while a level is played:
// not over the selection, the story, the loading curtain or any panel.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Image;
}

namespace game {

class StepProgress : public engine::Component {
public:
    // The live bar; set on awake.
    static inline engine::Ref<StepProgress> instance;

    // The level panels, in level order, and each level's number of steps (its walkthrough's).
    std::vector<engine::Ref<engine::GameObject>> levels;
    std::vector<int> totals;
    // Shown and hidden as a whole; `fill` is its filled image.
    engine::Ref<engine::GameObject> bar;
    engine::Ref<engine::Image> fill;
    // While any of these shows, so does no bar.
    std::vector<engine::Ref<engine::GameObject>> hiddenWhile;

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void start() override;
    void update() override;

    void step_done();
    void level_complete();

    // The level being played (-1: none), its steps done, and the share of the bar drawn (0 .. 1).
    int level() const { return level_; }
    int done() const { return done_; }
    float fraction() const;
    bool shown() const;

private:
    int total() const;
    void show();

    int level_ = -1;
    int done_ = 0;
    bool complete_ = false;
};

}  // namespace game
