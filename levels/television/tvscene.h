#pragma once
// The television level: tap the cracked front cover away and fit the new screen, turn to the back, undo
// four screws, tap the back cover away, two broken boards into the tray, three new parts, four new screws
// set and tightened. A copy sits on every drop target; a copy acts only when its own object carries the
// target tag a step names, and all step state is the level's step count.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "game/levels/drop_fwd.h"

namespace game {

class tvscene : public engine::Component {
public:
    using Objects = std::vector<engine::Ref<engine::GameObject>>;

    // Slots (filled alike on every copy):
    // 0 cracked front cover, 1 the new screen brought in, 2 the new screen made draggable.
    Objects FrontParts;
    // 0 tray, 1 unscrewing screwdriver, 2 holder of the first two new parts, 3 third new part,
    // 4 holder of the new screws, 5 tightening screwdriver.
    Objects Tools;
    // 0 front view, 1 back view.
    Objects Panels;
    // 0-3 the old screws, 4-7 the new screws.
    Objects Nuts;
    // 0 back cover, 1 second new part.
    Objects BackParts;
    // The two broken parts, in the order they go into the tray.
    Objects InternalParts;
    // 0, 1 targets of the new parts; 2-5 the four screw holes.
    Objects Colliders;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // Bound to taps on the two covers.
    void CrackScreenRemove();
    void TvBackSideRemove();
    // Called by name after a delay.
    void NextpanelActive();
    void CheckAnimation();
    void StoppedAnimation();
    void particleplay();
    void Soundplay();
    void LevelcompleteActive();

private:
    // What each step takes, by the count before the drop (the idle hint shows the same rows).
    static std::span<const level::Drop<tvscene>> drops();
    void new_screen_fitted(engine::GameObject& screen);
    // The screwdriver on an old screw, and a new screw into its hole: one tag pair, two steps.
    void screw_out(engine::GameObject& screwdriver);
    void screw_in(engine::GameObject& screw);
    void into_tray(engine::GameObject& part);
    void new_part_fitted(engine::GameObject& part);
    void tighten_dropped(engine::GameObject& screwdriver);

    // A cover shakes loose and flies off; then `arrives` comes in, and `unlocks` takes drops.
    void cover_off(engine::GameObject* cover, const char* sound, engine::GameObject* arrives, engine::Vec2 to,
                   engine::GameObject* unlocks, int hint_on);
    // The animators of the screwdriver and the screw run while it turns; the end is called by name.
    void start_turning(engine::GameObject& screwdriver, engine::GameObject* screw, const char* end_op);

    engine::GameObject* front(int i) const;
    engine::GameObject* tool(int i) const;
    engine::GameObject* panel(int i) const;
    engine::GameObject* nut(int i) const;
    engine::GameObject* back(int i) const;
    engine::GameObject* internal(int i) const;
    engine::GameObject* target(int i) const;
};

}  // namespace game
