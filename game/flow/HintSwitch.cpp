/*
 * Keeps the two pictures in step with the stored hint preference: start shows what is stored, and
 * Toggle flips it, saves it and shows the result.
 */
#include "game/flow/HintSwitch.h"

#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/app/shell_sounds.h"
#include "game/flow/IdleHint.h"

namespace game {

void HintSwitch::reflect(engine::Reflector& r) {
    r.field("on", on);
    r.field("off", off);
    r.op("Toggle", [this] { Toggle(); });
}

void HintSwitch::start() { show(world().prefs().get_int(IdleHint::kPreference, 1) != 0); }

void HintSwitch::Toggle() {
    engine::Preferences& prefs = world().prefs();
    // The new state is the opposite of the stored one; with nothing stored the default 1 applies,
    // so the first press writes 0.
    const bool now = prefs.get_int(IdleHint::kPreference, 1) == 0;
    prefs.set_int(IdleHint::kPreference, now ? 1 : 0);
    prefs.save();
    show(now);
    shell::play_sound("normaltap");
}

void HintSwitch::show(bool hints_on) {
    if (auto* o = on.get()) o->set_active(hints_on);
    if (auto* o = off.get()) o->set_active(!hints_on);
}

}  // namespace game
