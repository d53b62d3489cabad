/*
 * Holds one level's counts, fired gates and mask hooks, found by walking up from any object in the
 * level. Controllers bind a hook to a stage's row through on_mask. When a mask is finished,
 * mask_completed goes through the rows in order, raises the count of each active stage and runs
 * the hook bound to it. Hooks are matched to rows by index, so maskStages must not be reordered
 * once hooks are bound.
 */
#include "game/flow/LevelState.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace game {

void LevelState::MaskStage::reflect(engine::Reflector& r) {
    r.field("stage", stage);
    r.field("count", count);
}

void LevelState::reflect(engine::Reflector& r) {
    r.field("stages", stages);
    r.field("maskStages", maskStages);
}

LevelState* LevelState::of(const engine::GameObject& o) {
    for (const engine::GameObject* p = &o; p; p = p->parent())
        if (auto* s = p->get_component<LevelState>()) return s;
    return nullptr;
}

// The entry is made at 0 on first use. The returned reference stays valid while other counts are
// added, because map nodes do not move.
std::int32_t& LevelState::count(std::string_view name) {
    auto it = counts_.find(name);
    if (it == counts_.end()) it = counts_.emplace(std::string(name), 0).first;
    return it->second;
}

std::int32_t LevelState::value(std::string_view name) const {
    auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
}

// The set insert reports whether the name was new, so a repeated gate gives false.
bool LevelState::fire(std::string_view gate) { return fired_.insert(std::string(gate)).second; }

bool LevelState::fired(std::string_view gate) const { return fired_.find(gate) != fired_.end(); }

std::string LevelState::who() const { return "LevelState on " + object().path(); }

bool LevelState::on_mask(const engine::GameObject* stage, const engine::Component& owner, std::string op) {
    // The hook holds a ref to the owner, not a pointer, so an owner destroyed before the mask is
    // done leads to a log line instead of a dangling call.
    const bool bound = on_mask(stage, [owner = owner.ref(), op = std::move(op)] {
        if (auto* c = owner.get())
            c->call(op);
        else
            engine::Log::missing("A mask was cleaned for a controller that is gone (" + op + "); nobody was told");
    });
    if (!bound)
        engine::Log::error(who() + ": " + std::string(owner.type_name()) + " asks for the completed masks of " +
                           (stage ? stage->path() : std::string("a missing stage")) +
                           ", which no maskStages row names");
    return bound;
}

bool LevelState::on_mask(const engine::GameObject* stage, std::function<void()> hook) {
    for (std::size_t i = 0; i < maskStages.size(); ++i) {
        // A null stage is refused first; otherwise it would match a row whose own stage is unset.
        // If two rows name one stage, the first takes the hook.
        if (!stage || maskStages[i].stage.get() != stage) continue;
        if (hooks_.size() < maskStages.size()) hooks_.resize(maskStages.size());
        hooks_[i] = std::move(hook);
        return true;
    }
    return false;
}

void LevelState::mask_completed() {
    for (std::size_t i = 0; i < maskStages.size(); ++i) {
        // A hook may change the stages, so each row reads them afresh.
        engine::GameObject* stage = maskStages[i].stage.get();
        if (!stage) {
            engine::Log::missing(who() + ": maskStages[" + std::to_string(i) + "] names no stage; skipped");
            continue;
        }
        // Activity is read when the row is reached, so if row 0's hook shows row 1's stage, this
        // same mask counts in row 1 as well.
        if (!stage->active_in_hierarchy()) continue;
        count(maskStages[i].count) += 1;
        // A copy: the hook may hand its row to another controller (a stage it shows binds on its first
        // frame), which would otherwise destroy the running hook under it.
        const std::function<void()> hook = i < hooks_.size() ? hooks_[i] : nullptr;
        if (hook)
            hook();
        else
            engine::Log::warning(who() + ": no controller has taken the completed masks of " + stage->path());
    }
}

}  // namespace game
