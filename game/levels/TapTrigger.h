#pragma once
// A tap on an object's collider runs operations by name: the scene binds the taps of a level (broken glass,
// a cover to knock off) to the level controller's operations this way, as it binds buttons to clicks.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace game {

struct TapBinding {
    engine::Ref<engine::GameObject> target;  // every component of it that has `op` runs it
    std::string op;

    void reflect(engine::Reflector& r) {
        r.field("target", target);
        r.field("op", op);
    }
};

class TapTrigger : public engine::Component {
public:
    std::vector<TapBinding> bindings;

    void reflect(engine::Reflector& r) override;
    void on_enable() override;
    void on_pointer_down() override;

private:
    bool tapped_ = false;
};

}  // namespace game
