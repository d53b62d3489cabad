#pragma once
// After a few seconds without progress (no step taken, no finger down) a hand shows the next move of the
// level being played: it carries the part to its target, taps what is to be tapped, rubs over the dirt,
// and repeats until the player acts. The move comes from what the level's controllers publish (see
// level::Steps); a tutorial level shows it at once. The hand is a picture on the hint layer, under the
// level's own hints, and takes no input. The "HintsOn" preference (settings panel) turns it off.
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "game/levels/steps.h"

namespace game {

class IdleHint : public engine::Component {
public:
    static constexpr const char* kPreference = "HintsOn";
    static constexpr float kDefaultDelay = 5;
    // The hand: a root of the scene with this name.
    static constexpr std::string_view kHandName = "Idle hint hand";

    // Seconds without progress before the hand shows.
    float delay = kDefaultDelay;

    void reflect(engine::Reflector& r) override;
    void start() override;
    void update() override;
    void on_disable() override;

    // The move the hand shows now; empty while it is hidden.
    const std::optional<level::NextMove>& shown() const { return shown_; }
    engine::GameObject* hand() const { return hand_.get(); }
    bool hints_on() const;

private:
    static bool popup_open();
    void hide();
    void animate();

    engine::Ref<engine::GameObject> hand_;
    std::optional<level::NextMove> shown_;
    long progress_ = -1;
    float idle_ = 0;
    float phase_ = 0;
    int frames_ = 0;
};

}  // namespace game
