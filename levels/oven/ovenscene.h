#pragma once
// The oven level: wipe four dirty areas, drop the broken knob and display into the tray and fit the new
// ones, open the door, unscrew the inner box's four nuts, tap the box out, move two internal parts, drag
// the box back, set four new nuts and screw them in. A copy sits on every target object of the level; a
// copy acts only when its own object carries the target tag a step names, and all step state is
// the level's step count.
#include <span>
#include <vector>

#include "engine/core/component.h"

namespace game {

namespace level {
template <class Self>
struct PartDrop;
}

class ovenscene : public engine::Component {
public:
    // Slots (filled alike on every copy):
    // The four dirty areas, cleaned in slot order; 0 starts enabled, 1-3 disabled.
    std::vector<engine::Ref<engine::GameObject>> Masks;
    // 0 tray, 1 cleaning tool, 2 holder of the new parts, 3 screwdriver, 4 holder of the new nuts.
    std::vector<engine::Ref<engine::GameObject>> Tools;
    // The two broken items, made draggable one after the other.
    std::vector<engine::Ref<engine::GameObject>> Brokenitems;
    // 1 the second new part, made draggable once the first is in.
    std::vector<engine::Ref<engine::GameObject>> Changepart;
    // Targets made reachable one after another: 0, 1 the new parts' places, 2-5 the four nut holes.
    std::vector<engine::Ref<engine::GameObject>> colliders;
    // The oven's views: 0 closed door, 1 door opening, 2 open oven.
    std::vector<engine::Ref<engine::GameObject>> panels;
    // 0-3 the old nuts, 4-7 the new nuts, each in the order it is worked.
    std::vector<engine::Ref<engine::GameObject>> Nuts;
    // 0 the inner box; 1, 2 the places of the internal parts.
    std::vector<engine::Ref<engine::GameObject>> InternalParts;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void OvenDoorOpen();
    void OvenBoxOut();
    // The mask completion hook; ovencount already counts the cleaned mask.
    void MaskCheck();
    void LevelcompleteActive();
    void IndicationOff();
    void Particleplay();
    void Playsound();
    void PanelFourActive();
    void StopedNutsAnimation();

    // A row of what the drop steps take.
    using Take = level::PartDrop<ovenscene>;

private:
    // What each step takes; the idle hint shows the same rows.
    static std::span<const Take> takes();
    void publish_steps();
    void cells_into_tray(engine::GameObject& item);
    void screwdriver_on_nut(engine::GameObject& tool);
    void inner_box_back(engine::GameObject& box);
    void new_nut_into_hole(engine::GameObject& nut);
    void screwdriver_on_hole(engine::GameObject& tool);

    // The "then" of the cells drops, by count.
    void first_broken_in(engine::GameObject& item);
    void second_broken_in(engine::GameObject& item);
    void first_part_in(engine::GameObject& item);
    void second_part_in(engine::GameObject& item);
    void first_internal_in(engine::GameObject& item);
    void second_internal_in(engine::GameObject& item);

    // Lock: the tool consumed (by the drop table) and both box colliders off.
    void lock(engine::GameObject& tool);
    void screw_action(engine::GameObject* nut);

};

}  // namespace game
