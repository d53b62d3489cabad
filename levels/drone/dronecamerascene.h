#pragma once
// The drone camera level: the tray slides in, thirteen broken parts go into it, the tray leaves and the
// rack of new parts comes in, and the new parts are fitted until the step count reaches 26. A copy
// sits on the tray and on every slot; a copy acts only when its own object carries the tag a step names.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class dronecamerascene : public engine::Component {
public:
    // The broken parts, made draggable one after another; they leave with the tray.
    std::vector<engine::Ref<engine::GameObject>> BrokenParts;
    // 0 the tray, 1 the rack of new parts.
    std::vector<engine::Ref<engine::GameObject>> Tools;
    // The new parts end up under it once the rack is in.
    engine::Ref<engine::GameObject> panel1;
    // The slots of the new parts.
    std::vector<engine::Ref<engine::GameObject>> colliders;
    // Where the broken parts land in the tray, by drop.
    std::vector<engine::Vec3> targetPositions;
    // The new parts; slot 13 shows up once the counter reaches 25.
    std::vector<engine::Ref<engine::GameObject>> brokenparts2;

    dronecamerascene();

    void reflect(engine::Reflector& r) override;
    void start() override;
    void on_trigger_enter(engine::Collider2D& other) override;

    void IndicationCountCheck();
    void ActivityPlayparticles();
    void levelcompleteapear();

    // The steps of the drop table.
    void broken_part_into_tray(engine::GameObject& part);
    void new_part_fitted(engine::GameObject& part);

private:
    void hand_over();
    // The hint of the next new part still to fit on, the rest off.
    void new_part_hints();
};

}  // namespace game
