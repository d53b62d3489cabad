#pragma once
// The laptop level's last steps: the four new screws tightened with the screwdriver, then the
// level-complete panel. A copy sits on each new screw's target; the count goes on in the laptop level's step count
// from where leptopscene left it. While a copy is enabled it offers the level's completion to the skip flow.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"

namespace game {

class leptopnuts : public engine::Component {
public:
    // The screwdriver.
    engine::Ref<engine::GameObject> tools;
    // The four new screws, turned while they are tightened.
    std::vector<engine::Ref<engine::GameObject>> Nuts;
    // The four screw targets; 1-3 come on in turn.
    std::vector<engine::Ref<engine::GameObject>> colliders;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void CheckNutsAnimation();
    void playsound();
    void LevelcompleteActive();

    void screw_tightened(engine::GameObject& screwdriver);

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<leptopnuts>> drops();
};

}  // namespace game
