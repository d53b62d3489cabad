#pragma once
// A tappable world object: a press sends `methodName` to every component of `targetObject`, with
// `parameterInt` as its argument unless that is -1.
#include <string>

#include "engine/core/component.h"

namespace game {

class MyButton : public engine::Component {
public:
    static constexpr int kNoArgument = -1;

    engine::Ref<engine::GameObject> targetObject;
    std::string methodName;
    int parameterInt = kNoArgument;

    void reflect(engine::Reflector& r) override;
    void on_pointer_down() override;
};

}  // namespace game
