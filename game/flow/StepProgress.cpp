/*
 * Polls the level objects each frame and takes the first active one as the level in play; a change
 * of level clears the count. Reports of steps and of completion only change the counters, and
 * show() turns those into the bar's visibility and fill.
 */
#include "game/flow/StepProgress.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/image.h"

namespace game {

void StepProgress::reflect(engine::Reflector& r) {
    r.field("levels", levels);
    r.field("totals", totals);
    r.field("bar", bar);
    r.field("fill", fill);
    r.field("hiddenWhile", hiddenWhile);
}

void StepProgress::awake() { instance = ref_as<StepProgress>(); }

void StepProgress::start() {
    if (totals.size() != levels.size())
        engine::Log::error("StepProgress on " + object().path() + ": " + std::to_string(levels.size()) +
                           " levels but " + std::to_string(totals.size()) + " totals");
    show();
}

// Gives 0 for no level or a level without a total, which fraction() draws as empty instead of
// dividing by zero.
int StepProgress::total() const {
    if (level_ < 0 || static_cast<std::size_t>(level_) >= totals.size()) return 0;
    return totals[static_cast<std::size_t>(level_)];
}

float StepProgress::fraction() const {
    if (complete_) return 1;
    const int t = total();
    // With 5 steps, 5 done still gives 4/5 = 0.8; a one-step level stays at 0 until complete.
    if (t <= 0) return 0;
    // One step short of full until the panel: the last step's own check may still be running.
    return static_cast<float>(std::min(done_, t - 1)) / static_cast<float>(t);
}

bool StepProgress::shown() const {
    if (level_ < 0) return false;
    return std::none_of(hiddenWhile.begin(), hiddenWhile.end(),
                        [](const auto& o) { return o && o->active_in_hierarchy(); });
}

void StepProgress::step_done() {
    if (level_ >= 0 && !complete_) ++done_;
    show();
}

void StepProgress::level_complete() {
    if (level_ < 0) return;
    complete_ = true;
    show();
}

void StepProgress::update() {
    int now = -1;
    // The lowest index wins if two levels are active at once.
    for (std::size_t i = 0; i < levels.size() && now < 0; ++i)
        if (const engine::GameObject* l = levels[i].get(); l && l->active_in_hierarchy()) now = static_cast<int>(i);
    // A level shown again is a new play of it.
    if (now != level_) {
        level_ = now;
        done_ = 0;
        complete_ = false;
    }
    show();
}

void StepProgress::show() {
    const bool on = shown();
    if (auto* b = bar.get(); b && b->active_self() != on) b->set_active(on);
    // Written only on a difference, as this runs every frame.
    if (auto* f = fill.get(); f && f->fill_amount() != fraction()) f->set_fill_amount(fraction());
}

}  // namespace game
