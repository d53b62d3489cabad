#pragma once
// What one level keeps while it is played: its step counts by name, the gates its delayed checks have
// fired, its stage panels and the stages that take completed masks. It sits on the level's root object
// (Levels/<object>, carried by the level's scene file); every controller copy, tool and mask of the level
// reaches it by walking up from its own object, so two levels never share a count, a gate or a mask hook.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace game {

class LevelState : public engine::Component {
public:
    // A stage panel that takes completed masks: while it is active in the hierarchy a completed mask of
    // the level adds one to `count` and then runs the hook a controller of that stage bound (so the hook
    // sees the new value).
    struct MaskStage {
        engine::Ref<engine::GameObject> stage;
        std::string count = "masks";
        void reflect(engine::Reflector& r);
    };

    // The level's stage panels by its own numbering (level::stage_panel).
    std::vector<engine::Ref<engine::GameObject>> stages;
    // The stages told of a completed mask, in this order, each on its own: a hook that shows the next stage
    // (earlier in the list) does not make the same mask count there too.
    std::vector<MaskStage> maskStages;

    void reflect(engine::Reflector& r) override;

    // The level state on `o` or on the nearest object above it; null when `o` lies in no level.
    static LevelState* of(const engine::GameObject& o);

    // A step count by name, 0 until first moved.
    std::int32_t& count(std::string_view name);
    // Reads a count without making it (0 until first moved).
    std::int32_t value(std::string_view name) const;
    const std::map<std::string, std::int32_t, std::less<>>& counts() const { return counts_; }

    // True the first time a gate of this name is fired in this play of the level.
    bool fire(std::string_view gate);
    bool fired(std::string_view gate) const;

    // Binds the row of `stage` to operation `op` of `owner` for as long as `owner` lives (the last binding
    // wins). False, logged, when the level has no mask row for that stage.
    bool on_mask(const engine::GameObject* stage, const engine::Component& owner, std::string op);
    // The same with a hook of its own (an empty one clears the row).
    bool on_mask(const engine::GameObject* stage, std::function<void()> hook);
    // A mask of this level is complete: every row whose stage is active counts it and runs its hook.
    void mask_completed();

private:
    std::string who() const;

    std::map<std::string, std::int32_t, std::less<>> counts_;
    std::set<std::string, std::less<>> fired_;
    std::vector<std::function<void()>> hooks_;  // by row of `maskStages`
};

}  // namespace game
