#include "game/levels/TapTrigger.h"

#include "engine/core/log.h"
#include "game/levels/levelkit.h"

namespace game {

void TapTrigger::reflect(engine::Reflector& r) { r.field("bindings", bindings); }

void TapTrigger::on_enable() { tapped_ = false; }

void TapTrigger::on_pointer_down() {
    // The first tap on a tappable part is its step; taps under the settings panel do nothing.
    if (!tapped_ && !level::settings_open()) {
        tapped_ = true;
        level::step_done();
    }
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
