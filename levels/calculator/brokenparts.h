#pragma once
// The calculator's first stage: five broken inner parts go into the tray, the tray carries them off and
// brings five new parts, and the new parts are fitted one target at a time; then the next stage's panel
// is shown. A copy sits on the tray and on every fitting target; all step state is the calculator's "tray" count.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"
#include "engine/render/particle_system.h"

namespace game {

class brokenparts : public engine::Component {
public:
    // 0-4 the broken parts in the order they are pulled; 5 the tray.
    std::vector<engine::Ref<engine::GameObject>> items;
    engine::Ref<engine::ParticleSystem> activity;
    // The new parts, inactive until the tray brings them; slot 4 is fitted first, then 3, 2, 1, 0.
    std::vector<engine::Ref<engine::GameObject>> NewParts;
    // The fitting targets, shown one at a time: 0, then 1, 4, 2, 3.
    std::vector<engine::Ref<engine::GameObject>> colliders;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void TrayIn();
    void Offindication();

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<brokenparts>> drops();
    void into_tray(engine::GameObject& part);
    void fitted(engine::GameObject& part);
    // The tray leaves with the five broken parts and comes back with the new ones.
    void tray_away();
    void stage_done();

    engine::GameObject* item(int slot) const;
    void sparkle() const;
};

}  // namespace game
