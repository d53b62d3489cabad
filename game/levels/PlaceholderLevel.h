#pragma once
// Stands in for a device level that is not built yet: its panel shows the device and a Repair button that
// completes the level at once, so the flow around the levels can be played end to end. It takes part in the
// skip offer the way the real level controllers do.
#include <string>

#include "engine/core/component.h"

namespace game {

struct SkipCallback;

class PlaceholderLevel : public engine::Component {
public:
    // The level's name in the skip offer's ad placement; empty registers no skip context (the drone).
    std::string skipIdentifier;

    void reflect(engine::Reflector& r) override;
    void on_enable() override;
    void on_disable() override;

    // Bound to the Repair button: the same ending every level has.
    void LevelcompleteActive();

private:
    SkipCallback skip_callback() const;
};

}  // namespace game
