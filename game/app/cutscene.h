#pragma once
// The intro story: the character walks across the first panel while the camera pans after it, then the
// second panel takes over. While it plays the repair can be skipped under "IntroCutscene", until the story
// has been completed once.
#include <string_view>

#include "engine/core/component.h"

namespace game {

class cutscene : public engine::Component {
public:
    static constexpr std::string_view CutsceneSkipKey = "CutsceneSkipConsumed";
    static constexpr std::string_view kSkipIdentifier = "IntroCutscene";

    engine::Ref<engine::GameObject> Charcter1;
    engine::Ref<engine::GameObject> Camera;  // unset: the main camera
    engine::Ref<engine::GameObject> panel1;
    engine::Ref<engine::GameObject> panel2;
    bool skipAvailable = false;

    void reflect(engine::Reflector& r) override;
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;

    // The jump to the second panel; also the skip offer's completion callback.
    void Panel2Active();
};

}  // namespace game
