#pragma once
// Types the objective out letter by letter on the story's second panel, then hands over to the level
// selection 4.5 s after typing began and records that the story has been seen.
#include <string>

#include "engine/core/component.h"
#include "engine/time/routine.h"
#include "engine/ui/text.h"

namespace game {

class TextHandler : public engine::Component {
public:
    static constexpr float kStartDelay = 0.2f;
    static constexpr float kHandOverDelay = 4.5f;

    static inline engine::Ref<TextHandler> instance;

    std::string objective_text;
    float letterPause = 0.1f;
    engine::Ref<engine::Text> textComp;
    std::string message;
    engine::Ref<engine::GameObject> panel;      // the story, hidden when it ends
    engine::Ref<engine::GameObject> selection;  // the level selection, shown when it ends; unset: the flow's
    engine::Ref<engine::GameObject> Camera;     // unset: the main camera

    void reflect(engine::Reflector& r) override;
    void start() override;

    engine::Routine TypeText();
    void nextscene();
};

}  // namespace game
