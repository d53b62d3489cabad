/*
 * Shows a glow at the slot of the part being carried, where parts[i] belongs to glows[i]. Each
 * update asks wanted() for the glow that fits the present state of the DragTools and switches
 * objects only when the answer differs from the one shown. No glow is chosen before start has
 * hidden them.
 */
#include "game/tools/SlotGlow.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "game/tools/DragTool.h"

namespace game {
namespace {

const DragTool* drag_of(const engine::GameObject* o) { return o ? o->get_component<DragTool>() : nullptr; }

bool carried(const engine::GameObject* o) {
    const DragTool* d = drag_of(o);
    return d && d->isColide && !d->settled;
}

bool in_for_good(const engine::GameObject* o) {
    const DragTool* d = drag_of(o);
    return d && d->settled;
}

}  // namespace

void SlotGlow::reflect(engine::Reflector& r) {
    r.field("parts", parts);
    r.field("glows", glows);
}

void SlotGlow::start() {
    if (parts.size() != glows.size())
        engine::Log::error("SlotGlow on " + object().path() + ": " + std::to_string(parts.size()) + " parts but " +
                           std::to_string(glows.size()) + " glows; the extra ones never glow");
    for (const auto& g : glows)
        if (engine::GameObject* o = g.get()) o->set_active(false);
    started_ = true;
}

engine::GameObject* SlotGlow::wanted() const {
    const std::size_t n = std::min(parts.size(), glows.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!carried(parts[i].get())) continue;
        engine::GameObject* glow = glows[i].get();
        // Several parts may share one glow: if parts 0 and 1 both use it and 0 is settled,
        // carrying 1 shows nothing, since that slot is filled.
        for (std::size_t j = 0; j < n && glow; ++j)
            if (glows[j].get() == glow && in_for_good(parts[j].get())) glow = nullptr;
        // The first carried part in list order decides, even when its answer is null.
        return glow;
    }
    return nullptr;
}

void SlotGlow::update() {
    if (!started_) return;
    engine::GameObject* now = wanted();
    if (now == shown_) return;
    if (shown_) shown_->set_active(false);
    if (now) now->set_active(true);
    shown_ = now;
}

}  // namespace game
