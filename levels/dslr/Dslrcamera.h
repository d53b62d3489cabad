#pragma once
// The DSLR camera level after the lens swap: the upper cover off, two dust masks, fourteen broken buttons
// into the tray, three screws out, the cap into the tray, fourteen new buttons, the cell part, three new
// screws set and tightened, and the last part. A copy sits on every drop target (tags "tray", "empty" ..
// "empty13", "nut1", "cellrepair"); a copy acts only when its own object carries the tag a step names, and
// all step state is the level's step count (with its "masks" count for the masks).
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/levels/levelkit.h"

namespace game {

class Dslrcamera : public engine::Component {
public:
    // Slots (filled alike on every copy):
    // 0 cleaning tool, 1 tray, 2 screwdriver (tag "tool1"), 3 holder of the new buttons, 4 holder of the new
    // screws, 5 the last part, 6 a picture hidden once the cell part is in.
    std::vector<engine::Ref<engine::GameObject>> Tools;
    engine::Ref<engine::GameObject> UperBox;
    // The two dust masks, cleaned in slot order.
    std::vector<engine::Ref<engine::GameObject>> Masks;
    // 0-13 the broken buttons, 14-16 the old screws (own tag "nut1"), 17 the cap.
    std::vector<engine::Ref<engine::GameObject>> Parts;
    // 0-13 the new buttons, 14 the cell part, 15-17 the new screws.
    std::vector<engine::Ref<engine::GameObject>> Parts1;
    // 14 the cell part's target, 15-17 the screw holes, 19 the last part's target; k + 1 opens after the
    // automatic placement of Parts1[k].
    std::vector<engine::Ref<engine::GameObject>> colliders;
    // Where the tray branch lands things: 0-13 the broken buttons, 14 the cap, 15-28 the new buttons.
    std::vector<engine::Vec3> targetPositions = default_target_positions();
    // Switched on together at the hand-over: the new buttons' targets and the new parts.
    std::vector<engine::Ref<engine::GameObject>> collider1;
    std::vector<engine::Ref<engine::GameObject>> parts2;

    static std::vector<engine::Vec3> default_target_positions();

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // Bound to the tap on the upper cover.
    void UpperBoxRemove();
    // The mask hook; its "masks" count already counts the cleaned mask.
    void DustMAsksCheck();
    // The hint chain of the tray branches, by the level's step count.
    void AnimationsStoppedALL();
    void CheckountAllActivities();
    void ActivityPlayparticles();
    void ActivityPlayparticles1();
    void IndicationsOff();
    void checklast();
    void CheckCount();
    void AnimationsStopped();
    void Animationstoopedlast();
    void Soundplay();
    void LevelcompleteActive();

    // One drop-table row: the tags of a contact, the step it runs, the tool component that must hold the
    // dropped object, the counts of the level's step count (before the drop) at which the step takes it, and
    // where a new button lands.
    using Drop = level::Drop<Dslrcamera, engine::Vec2>;

private:
    // What each step takes (the idle hint shows the same rows).
    static std::span<const Drop> drops();
    void broken_button_into_tray(engine::GameObject& button, const engine::Vec2&);
    void cap_into_tray(engine::GameObject& cap, const engine::Vec2&);
    void cell_part_in(engine::GameObject& cell, const engine::Vec2&);
    void new_button_fitted(engine::GameObject& button, const engine::Vec2& lands);
    void old_screw_out(engine::GameObject& driver, const engine::Vec2&);
    void new_screw_set(engine::GameObject& screw, const engine::Vec2&);
    void screw_tightened(engine::GameObject& driver, const engine::Vec2&);

    // What the cap's landing hands over: the new buttons and their slots open, the tray leaves with the
    // broken buttons, the holder with the new buttons comes.
    void hand_over();
    // The slot hint of the next new button still to fit on, the other slot hints off.
    void new_button_hints();
    // Broken buttons dropped above 18 place the new parts themselves.
    void place_new_part(int k);
    void tighten_start(engine::GameObject* screw, engine::GameObject& driver);

    int count() const;
    engine::GameObject* tool(int slot) const;
    engine::GameObject* part(int slot) const;
    engine::GameObject* new_part(int slot) const;
    engine::GameObject* target(int slot) const;
};

}  // namespace game
