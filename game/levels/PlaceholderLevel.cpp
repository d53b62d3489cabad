/*
 * Ends its level on request: one operation shows the flow manager's level-complete panel, plays
 * the first activity effect and switches the skip UI off. Enabling and disabling register and
 * withdraw that same operation as the skip callback, so a skip and a direct call take the same
 * path.
 */
#include "game/levels/PlaceholderLevel.h"

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "game/flow/changescene.h"
#include "game/flow/particles.h"

namespace game {
namespace {

constexpr const char* kCompleteOp = "LevelcompleteActive";

}  // namespace

void PlaceholderLevel::reflect(engine::Reflector& r) {
    r.field("skipIdentifier", skipIdentifier);
    r.op(kCompleteOp, [this] { LevelcompleteActive(); });
}

SkipCallback PlaceholderLevel::skip_callback() const { return SkipCallback{ref(), kCompleteOp}; }

void PlaceholderLevel::on_enable() {
    if (skipIdentifier.empty()) return;
    if (auto* cs = changescene::instance.get()) cs->RegisterSkipContext(skipIdentifier, skip_callback());
}

void PlaceholderLevel::on_disable() {
    if (skipIdentifier.empty()) return;
    if (auto* cs = changescene::instance.get()) cs->UnregisterSkipContext(skip_callback());
}

void PlaceholderLevel::LevelcompleteActive() {
    // The three parts are independent: a missing manager or panel is logged and the effect still
    // plays, while DisableSkipUi needs only the manager.
    auto* cs = changescene::instance.get();
    if (!cs)
        engine::Log::error("PlaceholderLevel on " + object().path() + ": no level flow manager to show the level-complete panel");
    else if (auto* panel = cs->Levelcomplete.get())
        panel->set_active(true);
    else
        engine::Log::error("PlaceholderLevel on " + object().path() + ": changescene has no Levelcomplete panel");

    if (auto* fx = particles::instance.get(); fx && !fx->actvivity.empty())
        if (auto* effect = fx->actvivity[0].get()) effect->play();
    if (cs) cs->DisableSkipUi();
}

}  // namespace game
