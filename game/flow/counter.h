#pragma once
// The step counters every copy of a level controller shares, and the table of stage panels.
// The copies sit one per target object, so none of them can keep step state of its own.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/camera.h"

namespace game {

class counter : public engine::Component {
public:
    // The live registry; set on its first frame, never cleared.
    static inline engine::Ref<counter> instance;

    std::int32_t nutscount = 0;
    std::int32_t brokecount = 0;
    std::int32_t brokebutton = 0;
    std::int32_t maskcount = 0;
    // Stage panels at fixed indices: 0-2 calculator stages, 3 DSLR, 4 console stage 2, 5 console stage 1,
    // 6 phone, 7 oven.
    std::vector<engine::Ref<engine::GameObject>> panels;
    std::int32_t brokendslr = 0;
    std::int32_t brokecansole = 0;
    std::int32_t cansoleparts = 0;
    std::int32_t headphone = 0;
    std::int32_t leptopclean = 0;
    std::int32_t phonecount = 0;
    std::int32_t ovencount = 0;
    std::int32_t tvcount = 0;
    std::int32_t watchcount = 0;
    engine::Ref<engine::Camera> cameraToZoom;
    // Gates of delayed checks that have fired in this play of the level (see level::gate): shared by every
    // copy of a controller, gone with the scene.
    std::set<std::string> fired;

    void reflect(engine::Reflector& r) override;
    void start() override;
};

}  // namespace game
