#pragma once
// The headphones level: seven worn parts off into the tray (the foam covers, the speaker cover, the parts
// under it), then seven new parts fitted. A copy sits on every drop target, the tray and the fitting places
// alike, all tagged "tray"; the dropped part's tag says what a contact means, and the step state is
// counter.headphone.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"

namespace game {

class Headphone : public engine::Component {
public:
    // 0 the tray, 1 the holder of the new parts.
    std::vector<engine::Ref<engine::GameObject>> tools;
    // The worn parts after the first, made draggable in the order 5, 6, 0, 1, 2, 3.
    std::vector<engine::Ref<engine::GameObject>> Parts;
    // The new parts after the first, made draggable in the order 4, 5, 6, 2, 1, 0.
    std::vector<engine::Ref<engine::GameObject>> PartsLast;
    // The fitting places, opened one by one.
    std::vector<engine::Ref<engine::GameObject>> colliders;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void particlePlay();
    void LevelcompleteActive();

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<Headphone>> drops();
    void old_part_out(engine::GameObject& part);
    void new_part_in(engine::GameObject& part);

};

}  // namespace game
