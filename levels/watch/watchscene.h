#pragma once
// The watch level: tap the broken screen away, eleven broken parts into the tray, eleven new parts (onto
// shared targets in the order of the count, or each into its own slot: the scene's tags pick the way), the
// cap, the final part. A copy sits on every drop target; a copy acts only when its own object carries the
// target tag a step names, and all step state is the level's step count.
#include <functional>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"

namespace game {

class watchscene : public engine::Component {
public:
    using Objects = std::vector<engine::Ref<engine::GameObject>>;

    // Slots (filled alike on every copy):
    // 0 broken screen, 2 the final part, 3 the cap made draggable (slot way), 4 the cap brought in.
    Objects Parts;
    // 0 front view, 1 inside view.
    Objects Panels;
    // The eleven broken parts, in the order they go into the tray.
    Objects BrokenParts;
    // 0 tray, 1 holder of the new parts.
    Objects Tools;
    // The new parts and their targets, slot by slot.
    Objects Changeparts;
    Objects collider;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // Bound to a tap on the broken screen.
    void BrokenScreen();
    // Called by name after a delay.
    void PanelActive();
    void Activityparticle();
    void LevelcompleteActive();
    // Brings the cap once the eleventh new part is in (slot way).
    void check();

    struct SlotRow;

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<watchscene>> drops();
    void cells_dropped(engine::GameObject& part);
    void into_tray(engine::GameObject& part);
    void new_part_on_target(engine::GameObject& part);
    void cap_dropped(engine::GameObject& cap);
    void new_part_in_slot(engine::GameObject& part, const SlotRow& row);
    // The holder leaves and the cap comes in; `then` runs when it is in.
    void bring_cap(std::function<void()> then);

    engine::GameObject* part(int i) const;
    engine::GameObject* panel(int i) const;
    engine::GameObject* broken(int i) const;
    engine::GameObject* tool(int i) const;
    engine::GameObject* change(int i) const;
    engine::GameObject* target(int i) const;
};

}  // namespace game
