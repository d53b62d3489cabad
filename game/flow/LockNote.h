#pragma once
// A tap on a locked level tile says what opens it: the repair of the tile before it. The note shows for a
// few seconds at the bottom of the selection screen; another locked tap replaces it.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

class LockNote : public engine::Component {
public:
    static constexpr float kShowSeconds = 3;

    engine::Ref<engine::GameObject> note;  // shown and hidden
    engine::Ref<engine::Text> message;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;

    // What the note says for tile `index` (0-based), from the tiles' own labels.
    std::string text_for(int index) const;
    void show(int index);

private:
    std::vector<engine::Ref<engine::Button>> tiles_;
    double hide_at_ = -1;
};

}  // namespace game
