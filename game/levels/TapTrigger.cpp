#include "game/levels/TapTrigger.h"

#include "engine/core/log.h"

namespace game {

void TapTrigger::reflect(engine::Reflector& r) { r.field("bindings", bindings); }

void TapTrigger::on_pointer_down() {
    for (const TapBinding& b : bindings) {
        engine::GameObject* t = b.target.get();
        if (!t) {
            engine::Log::missing("TapTrigger on " + object().path() + ": the target of binding \"" + b.op + "\" is missing");
            continue;
        }
        if (!t->send_message(b.op))
            engine::Log::error("TapTrigger on " + object().path() + ": " + t->path() + " has no operation \"" +
                               b.op + "\"");
    }
}

}  // namespace game
