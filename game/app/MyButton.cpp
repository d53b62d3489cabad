/*
 * Turns a press on a world object into a message to another object, both chosen in the scene. A
 * missing target, an empty method name or a message nobody handles is logged, and the press has no
 * other effect.
 */
#include "game/app/MyButton.h"

#include "engine/core/log.h"

namespace game {

void MyButton::reflect(engine::Reflector& r) {
    r.field("targetObject", targetObject);
    r.field("methodName", methodName);
    r.field("parameterInt", parameterInt);
}

void MyButton::on_pointer_down() {
    engine::GameObject* target = targetObject.get();
    if (!target) {
        engine::Log::missing("MyButton on " + object().path() + ": targetObject is missing", engine::LogLevel::Warning);
        return;
    }
    if (methodName.empty()) {
        engine::Log::warning("MyButton on '" + object().path() + "': no method set");
        return;
    }
    // Since -1 stands for no argument, it cannot itself be sent as a value; 0 can.
    const bool handled = parameterInt == kNoArgument ? target->send_message(methodName)
                                                     : target->send_message(methodName, parameterInt);
    if (!handled)
        engine::Log::warning("MyButton on '" + object().path() + "': '" + target->path() + "' has no operation " +
                             methodName);
}

}  // namespace game
