#pragma once
// The phone level: tap the cracked glass away, fit the battery, wipe three dirty areas, tap the broken
// camera away, fit the new camera, drop eight broken pieces into the tray, fit the new parts and close the
// phone. A copy sits on every target object of the level; a copy acts only when its own object carries the
// target tag a step names, and all step state is the phone level's step count (its LevelState).
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"

namespace game {

class phonescene : public engine::Component {
public:
    // Slots (filled alike on every copy):
    // 0 cracked glass, 1 first part, 2 broken camera, 3 second part, 4 second part's socket.
    std::vector<engine::Ref<engine::GameObject>> PhoneScreenRepair;
    // The three dirty areas, cleaned in slot order.
    std::vector<engine::Ref<engine::GameObject>> Masks;
    // 0 cleaning tool, 1 tray, 2 holder of the new parts.
    std::vector<engine::Ref<engine::GameObject>> Tools;
    // The phone's views: 0 at the start, 2 from the first part on, 1 from the second part on.
    std::vector<engine::Ref<engine::GameObject>> Panels;
    // 0-8 the slots "empty", "empty1" .. "empty8"; 9 the closing piece.
    std::vector<engine::Ref<engine::GameObject>> EmptyParts;
    // 1-8 switched on one by one when the parts are fitted one at a time.
    std::vector<engine::Ref<engine::GameObject>> ChangeParts;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void BrokenGlass();
    void BrokenCamera();
    // The mask completion hook; the step count already counts the cleaned mask.
    void MasksCheck();
    void LevelcompleteActive();
    void check();
    void Particlesplay();
    void IndicationOff();
    void indicationofff();

private:
    // What each step takes, by the count before the drop (the hint shows the same rows).
    static std::span<const level::Drop<phonescene>> drops();
    void cells_dropped(engine::GameObject& part);
    void piece_into_tray(engine::GameObject& piece);
    void part_fitted(engine::GameObject& part);
    // The spare new part: it fits its slot but is no step.
    void spare_fitted(engine::GameObject& part);
    // A new part settles into the slot that took it.
    void seat(engine::GameObject& part);
    void part_fitted_one_at_a_time(engine::GameObject& part);
    void closing_piece_fitted(engine::GameObject& piece);
    // Brings the closing piece in once the new parts are in.
    void closing_actions();

    void blast(int effect_slot);
};

}  // namespace game
