/*
 * Subscribes an empty handler to the coverage event of the mask on the same object when enabled
 * and takes it out when disabled; starting also marks that mask as selected.
 */
#include "game/mask/terynaam.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "game/mask/QuorinMasking.h"

namespace game {

namespace {
constexpr std::string_view kHandler = "koibnaam";
}

void terynaam::reflect(engine::Reflector& r) {
    r.field("spray", spray);
    r.field("isplaced", isplaced);
}

void terynaam::start() {
    chek_ = true;
    if (auto* mask = object().get_component<QuorinMasking>()) mask->IsSelected = true;
}

void terynaam::on_enable() {
    auto* mask = object().get_component<QuorinMasking>();
    if (!mask) {
        engine::Log::missing("terynaam on " + object().path() + ": QuorinMasking is missing; nothing to listen to");
        return;
    }
    // The lambda holds a bare this, so on_disable must remove it, under the same receiver and
    // name.
    mask->OnPrecentageAlphaChange.add({this, kHandler, [this](float per) { koibnaam(per); }});
}

void terynaam::on_disable() {
    if (auto* mask = object().get_component<QuorinMasking>()) mask->OnPrecentageAlphaChange.remove(this, kHandler);
}

void terynaam::koibnaam(float) {}

}  // namespace game
