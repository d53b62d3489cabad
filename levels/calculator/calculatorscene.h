#pragma once
// The calculator's last stage, on its back: four dirt masks, four screws out, the cover off, the two old
// cells into the tray, two new cells in, the lid on, four closing screws placed and tightened. A copy sits
// on every target object; a copy acts only when its own object carries the target tag a step names. The
// step state is the level's step count, and its "masks" count (5 to 8) for the masks.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/particle_system.h"

namespace game {

namespace level {
template <class Self>
struct PartDrop;
}

class calculatorscene : public engine::Component {
public:
    // 0 the first screwdriver, 1 the second, 2 the cleaning tool.
    std::vector<engine::Ref<engine::GameObject>> tools;
    // The four screws of the cover, unscrewed in slot order.
    std::vector<engine::Ref<engine::GameObject>> nuts;
    // 0 the lid, 1 the cover, 2-3 the old cells, 4 the tray, 5 the holder of the new cells, 6-7 the new
    // cells, 8 the holder of the closing screws, 9 the compartment the new parts go into.
    std::vector<engine::Ref<engine::GameObject>> items;
    // The four closing screws, placed and then tightened in slot order.
    std::vector<engine::Ref<engine::GameObject>> closenuts;
    // The four dirt masks, cleaned in slot order, and their rubbing areas.
    std::vector<engine::Ref<engine::GameObject>> Masks;
    std::vector<engine::Ref<engine::GameObject>> colliders;
    engine::Ref<engine::ParticleSystem> activity;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    // The mask completion hook; maskcount already counts the cleaned mask.
    void CheckMaskColliders();
    void CheckToolRotation();
    void soundplay();
    void cleanindicationtextoff();
    void Levelcompleetactive();

    // A row of the screw-turn tables.
    struct Turn;
    // A row of what the drop steps take.
    using Take = level::PartDrop<calculatorscene>;

private:
    // What each step takes (the idle hint shows the same rows).
    static std::span<const Take> takes();
    void unscrew(engine::GameObject& tool);
    void cover_off(engine::GameObject& cover);
    void old_cell_out(engine::GameObject& cell);
    void new_cell_in(engine::GameObject& cell);
    void lid_on(engine::GameObject& lid);
    void closing_screw_in(engine::GameObject& screw);
    void tighten(engine::GameObject& tool);

    // Screwdriver and screw turn together; the check comes 3 s later.
    void turn(engine::GameObject& tool, engine::GameObject* screw, const Turn& t);
    void unscrewed(int count);
    void tightened(int count);
    void lid_ready();
    // A jump with power 2 and a scale to 1 at the same time.
    void settle(engine::GameObject& o, engine::Vec2 to);

    void sparkle() const;

    // When the turn this copy started is due for its check.
    double turn_due_ = 0;
};

}  // namespace game
