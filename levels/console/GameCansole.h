#pragma once
// The game console level. Stage 1 (the level's stage 0): tap the back cover away, drop four broken inner
// parts into the tray that carries them off, fit four new parts. Stage 2 (its stage 1): wash the
// front with the water shower, rub three dirty areas clean, drop five broken buttons into the basket that
// carries them off, drop five new buttons into their places. A copy sits on every target object; a copy
// acts only when its own object carries the target tag a step names, and the step state is the level's
// counts "parts", "masks" and "buttons" (its LevelState).
#include <functional>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"
#include "engine/render/particle_system.h"

namespace game {

class StepChain;

class GameCansole : public engine::Component {
public:
    // 0 the back cover, tapped away first.
    std::vector<engine::Ref<engine::GameObject>> Parts;
    // 1 cleaning tool, 2 water shower, 3 basket of the broken buttons, 4 holder of the new buttons, 6 tray
    // of stage 1, 7 holder of the new parts (0 and 5 unused).
    std::vector<engine::Ref<engine::GameObject>> Tools;
    // Stage 1: the broken parts (made draggable one at a time), the new parts and their places.
    std::vector<engine::Ref<engine::GameObject>> Brokenparts;
    std::vector<engine::Ref<engine::GameObject>> Brokenlast;
    std::vector<engine::Ref<engine::GameObject>> LastColliders;
    // Stage 2: the three dirty areas, cleaned in slot order.
    std::vector<engine::Ref<engine::GameObject>> Masks;
    // An overlay of stage 2, gone at the second area.
    engine::Ref<engine::GameObject> sprites;
    // 0-4 the broken buttons, 5-9 the new ones; each goes to the same slot of `positions`.
    std::vector<engine::Ref<engine::GameObject>> BrokeButtons;
    std::vector<engine::Ref<engine::GameObject>> positions;
    // The places of the new buttons.
    std::vector<engine::Ref<engine::GameObject>> colliders;
    // Played at each shower contact.
    engine::Ref<engine::ParticleSystem> waterparticle;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void Part1Out();
    // The mask completion hook; maskcount already counts the cleaned area.
    void MaskCheck();
    void LevelcompleteActive();
    void checkcount();
    void particleplay();
    void BrokeButtonsInBaskitCheck();

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<GameCansole>> drops();
    void part_into_tray(engine::GameObject& part);
    void part_fitted(engine::GameObject& part);
    void shower_contact(engine::GameObject& shower);
    // The washing is over: the face closes, the shower leaves (on the washed face's copy).
    void end_washing();
    void button_dropped(engine::GameObject& button);

    // Stage panel 5 off, 4 on, and the washing hint.
    void to_stage_two();
    // For each of the first `slots` slots of `field`: the slot's object goes under `parent`, and `mover`
    // starts a 1 s move to `to` whose end runs the steps `then` adds for that slot. The moves run together
    // to the same place, so their ends repeat the same effects at the same moment.
    void carry_off(const std::vector<engine::Ref<engine::GameObject>>& field, int slots, engine::GameObject* parent,
                   engine::GameObject* mover, engine::Vec2 to, const std::function<void(StepChain&, int)>& then);
    void blast(int effect_slot);

    // The upward speed a landed button gets.
    float jumpForce = 10;
};

}  // namespace game
