/*
 * Decides once, in start(), whether the notice stays up. A launch that finds the stored key closes
 * it through OnDisablePolicy(), the same path a tap takes, so the tap sound plays then as well.
 */
#include "game/app/PrivacyPolicy.h"

#include "engine/core/world.h"
#include "engine/store/preferences.h"
#include "game/app/shell_sounds.h"

namespace game {

void PrivacyPolicy::reflect(engine::Reflector& r) {
    r.op("OnDisablePolicy", [this] { OnDisablePolicy(); });
    r.op("OnEnablePolicy", [this] { OnEnablePolicy(); });
}

void PrivacyPolicy::start() {
    auto& prefs = world().prefs();
    if (prefs.has_key("StartPolicy")) {
        OnDisablePolicy();
        return;
    }
    // Only the key's presence is tested above; the number stored with it is not read here.
    prefs.set_int("StartPolicy", 100);
    prefs.save();
}

void PrivacyPolicy::OnDisablePolicy() {
    shell::play_sound("normaltap");
    if (isFisrtTime) {
        isFisrtTime = false;
        auto& prefs = world().prefs();
        prefs.set_int("ConsentSet", 1);
        prefs.save();
    }
    object().set_active(false);
}

void PrivacyPolicy::OnEnablePolicy() {
    shell::play_sound("normaltap");
    object().set_active(true);
}

}  // namespace game
