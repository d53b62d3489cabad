/*
 * Free functions that level controllers call for the common work of a step: taking or refusing a
 * dropped tool, counting, switching scene objects, playing effects and ending the level. A typical
 * drop runs from dispatch_drop() through consume() to the controller's step, which then uses
 * advance() and gate() to decide what follows. Nothing is stored here: counts and fired gates sit
 * in the LevelState found from the calling component, held and settled flags on the DragTool, and
 * hints, effects, sounds and flow are reached through singletons looked up at each call. Faults in
 * the scene are mostly logged and passed over, so functions that return a pointer can return null.
 */
#include "game/levels/levelkit.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/app/AudioManager.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"
#include "game/flow/StepProgress.h"
#include "game/flow/counter.h"
#include "game/flow/LevelState.h"
#include "game/flow/indications.h"
#include "game/levels/StepChain.h"
#include "game/flow/particles.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"
#include "game/tools/DragTool.h"

namespace game::level {

// A settled part is turned down even while isColide is set. Clearing isColide makes the take
// happen once: a second contact of the same tool gets false until something sets the flag again.
bool consume(engine::GameObject& tool) {
    auto* drag = tool.get_component<DragTool>();
    if (!drag || !drag->isColide || drag->settled) return false;
    drag->isColide = false;
    // The collider is optional here; a tool without one is still taken.
    if (auto* c = tool.get_component<engine::Collider2D>()) c->set_enabled(false);
    return true;
}

// Has the same held and not settled test as consume(), so a tool that was just consumed, or a part
// already in place, touches other targets without an answer.
void refuse(engine::GameObject& tool, const engine::GameObject& target) {
    auto* drag = tool.get_component<DragTool>();
    auto* col = target.get_component<engine::Collider2D>();
    if (drag && col && drag->isColide && !drag->settled) drag->refused_by(*col);
}

// Asking too early does not use the gate up, because the count is compared before fire() is
// reached. With at = 3, a call at count 2 gives false and leaves the gate unfired; a call at count
// 4 then fires it, and a later one at 5 gives false.
bool gate(const engine::Component& who, std::string_view name, int count, int at) {
    LevelState* s = state(who);
    if (!s || count < at) return false;
    return s->fire(name);
}

bool gate_fired(const engine::Component& who, std::string_view name) {
    const LevelState* s = state(who);
    return s && s->fired(name);
}

// Marks each DragTool on the part, since consume_as() shows that a step may look for another
// component than consume() does. Clearing isColide also ends a hold in progress, so consume() and
// refuse() both pass the part over.
void settle(engine::GameObject* part) {
    if (!part) return;
    for (DragTool* d : part->get_components<DragTool>()) {
        d->settled = true;
        d->isColide = false;
    }
}

// Lifts the settled mark and nothing else. A collider that consume() switched off stays off, so
// the step that frees the part has to switch it on as well.
void unsettle(engine::GameObject* part) {
    if (!part) return;
    for (DragTool* d : part->get_components<DragTool>()) d->settled = false;
}

// Reads one DragTool, which is enough because settle() and unsettle() mark them all alike. Null,
// or an object without a DragTool, counts as not settled.
bool settled(const engine::GameObject* part) {
    const DragTool* d = part ? part->get_component<DragTool>() : nullptr;
    return d && d->settled;
}

engine::GameObject* hint_object(int slot) {
    auto* reg = indications::instance.get();
    if (!reg) {
        engine::Log::missing("Level: the live indications registry is missing; hint " + std::to_string(slot) + " not switched");
        return nullptr;
    }
    const auto& v = reg->Indications;
    engine::GameObject* o = slot >= 0 && static_cast<std::size_t>(slot) < v.size() ? v[slot].get() : nullptr;
    if (!o) engine::Log::missing("Level: indications slot " + std::to_string(slot) + " is empty");
    return o;
}

// A missing slot is logged by hint_object() and then ignored by set_active(), so callers need no
// check.
void hint(int slot, bool on) { set_active(hint_object(slot), on); }

void effect(int slot) {
    auto* reg = particles::instance.get();
    if (!reg) {
        engine::Log::missing("Level: the live particles registry is missing; effect " + std::to_string(slot) + " not played");
        return;
    }
    const auto& v = reg->actvivity;
    engine::ParticleSystem* ps = slot >= 0 && static_cast<std::size_t>(slot) < v.size() ? v[slot].get() : nullptr;
    if (!ps) {
        engine::Log::missing("Level: particles slot " + std::to_string(slot) + " is empty");
        return;
    }
    ps->play();
}

void sound(std::string_view name) {
    if (auto* a = AudioManager::instance.get())
        a->Play(name);
    else
        engine::Log::missing("Level: the sound manager is missing; no sound manager to play " + std::string(name));
}

void stop_sound(std::string_view name) {
    if (auto* a = AudioManager::instance.get())
        a->Stop(name);
    else
        engine::Log::missing("Level: the sound manager is missing; no sound manager to stop " + std::string(name));
}

void set_box_collider(engine::GameObject* o, bool on) {
    if (!o) return;
    if (auto* c = o->get_component<engine::BoxCollider2D>())
        c->set_enabled(on);
    else
        engine::Log::missing("Level: " + o->path() + ": BoxCollider2D is missing");
}

void set_active(engine::GameObject* o, bool on) {
    if (o) o->set_active(on);
}

// Unlike the switches around it, this one stays silent when there is no sprite renderer.
void set_sorting_order(engine::GameObject* o, int order) {
    if (!o) return;
    if (auto* sr = o->get_component<engine::SpriteRenderer>()) sr->set_sorting_order(order);
}

void reparent(engine::GameObject& o, engine::GameObject& parent) { o.set_parent(&parent, true); }

void detach(engine::GameObject& o) { o.set_parent(nullptr, true); }

void set_mask(engine::GameObject* mask, bool on) {
    if (!mask) return;
    auto* collider = mask->get_component<engine::MeshCollider>();
    auto* painter = mask->get_component<QuorinMasking>();
    auto* handler = mask->get_component<terynaam>();
    // Names one missing component, the first in the order collider, painter, handler; a mask
    // lacking two of them is reported for the first alone.
    if (!collider || !painter || !handler)
        engine::Log::missing("Level: " + mask->path() + ": " +
                             (!collider ? "MeshCollider" : !painter ? "QuorinMasking" : "terynaam") +
                             " is missing; it is not a whole mask (mesh collider, QuorinMasking, terynaam)");
    // Each component found is switched even when another is missing.
    if (collider) collider->set_enabled(on);
    if (painter) painter->set_enabled(on);
    if (handler) handler->set_enabled(on);
}

void set_animator(engine::GameObject* o, bool on) {
    if (!o) return;
    if (auto* a = o->get_component<engine::Animator>())
        a->set_enabled(on);
    else
        engine::Log::missing("Level: " + o->path() + ": Animator is missing");
}

void set_sprite_renderer(engine::GameObject* o, bool on) {
    if (!o) return;
    if (auto* sr = o->get_component<engine::SpriteRenderer>())
        sr->set_enabled(on);
    else
        engine::Log::missing("Level: " + o->path() + ": SpriteRenderer is missing");
}

namespace {
engine::SpriteRenderer* renderer_of(engine::GameObject* o) {
    if (!o) return nullptr;
    auto* sr = o->get_component<engine::SpriteRenderer>();
    if (!sr) engine::Log::missing("Level: " + o->path() + ": SpriteRenderer is missing");
    return sr;
}
}  // namespace

// A result of 0 can mean fully transparent or no renderer; the log tells them apart.
float alpha(engine::GameObject* o) {
    auto* sr = renderer_of(o);
    return sr ? sr->color().a : 0.0f;
}

void set_alpha(engine::GameObject* o, float a) {
    if (auto* sr = renderer_of(o)) {
        engine::Color c = sr->color();
        c.a = a;
        sr->set_color(c);
    }
}

// The caller must test the result before chaining onto it. The tween's functions hold the renderer
// as a raw pointer, which is why its life() is handed over with them.
engine::Tween* fade(engine::GameObject& o, float to, float seconds) {
    auto* sr = renderer_of(&o);
    if (!sr) return nullptr;
    return &o.world().tweens().to([sr] { return sr->color().a; },
                                  [sr](float a) {
                                      // The colour is read again at each step, so a tint changed
                                      // during the fade is kept and only alpha is overwritten.
                                      engine::Color c = sr->color();
                                      c.a = a;
                                      sr->set_color(c);
                                  },
                                  to, seconds, sr->life());
}

engine::Tween* zoom(float size, float seconds) {
    auto* c = counter::instance.get();
    engine::Camera* cam = c ? c->cameraToZoom.get() : nullptr;
    if (!cam) {
        engine::Log::missing("Level: counter.cameraToZoom is missing; no camera to zoom");
        return nullptr;
    }
    // The returned tween already carries a completion callback.
    return &cam->tween_size(size, seconds).on_complete([] { zoom_complete(); });
}

void zoom_complete() { engine::Log::info("Camera zoom complete!"); }

// With three entries, slots 0 to 2 are looked up; -1, 3 and an entry whose reference is empty all
// give null and the same log line.
engine::GameObject* slot(const std::vector<engine::Ref<engine::GameObject>>& field, int slot,
                         const engine::Component& owner, std::string_view field_name) {
    engine::GameObject* o = slot >= 0 && static_cast<std::size_t>(slot) < field.size()
                                ? field[static_cast<std::size_t>(slot)].get()
                                : nullptr;
    if (!o)
        engine::Log::missing(std::string(owner.type_name()) + " on " + owner.object().path() + ": " +
                             std::string(field_name) + " slot " + std::to_string(slot) + " is empty");
    return o;
}

engine::Ref<engine::GameObject> keep(engine::GameObject* o) { return o ? o->ref() : engine::Ref<engine::GameObject>(); }

// Logs on each failed call. Code for which having no level is normal asks LevelState::of()
// directly, as complete_level() does.
LevelState* state(const engine::Component& who) {
    LevelState* s = LevelState::of(who.object());
    if (!s)
        engine::Log::missing(std::string(who.type_name()) + " on " + who.object().path() +
                             ": its level is missing (no LevelState on it or above it)");
    return s;
}

// Points into the LevelState itself, so a write changes the count for every controller of that
// level, and the pointer must not outlive it.
std::int32_t* count_field(const engine::Component& who, std::string_view name) {
    LevelState* s = state(who);
    return s ? &s->count(name) : nullptr;
}

// Gives the count after the step: from 2 it returns 3, so a gate meant for the third step uses at
// = 3.
int advance(const engine::Component& who, std::string_view name) {
    std::int32_t* n = count_field(who, name);
    return n ? ++*n : -1;
}

// The -1 given outside a level fails at_count(0) but passes kAnyCount, whose range starts at
// INT_MIN.
int count(const engine::Component& who, std::string_view name) {
    const LevelState* s = state(who);
    return s ? s->value(name) : -1;
}

engine::GameObject* stage_panel(const engine::Component& who, int index) {
    LevelState* s = state(who);
    if (!s) return nullptr;
    engine::GameObject* p = index >= 0 && static_cast<std::size_t>(index) < s->stages.size()
                                ? s->stages[static_cast<std::size_t>(index)].get()
                                : nullptr;
    if (!p)
        engine::Log::missing(std::string(who.type_name()) + " on " + who.object().path() + ": stage " +
                             std::to_string(index) + " of " + s->object().path() + " is missing");
    return p;
}

// Nothing is bound when the level or the panel is missing; both cases are logged on the way.
void on_mask(const engine::Component& who, int stage, std::string op) {
    LevelState* s = state(who);
    if (!s) return;
    if (engine::GameObject* panel = stage_panel(who, stage)) s->on_mask(panel, who, std::move(op));
}

void turn_screw(engine::Component& who, engine::GameObject* driver, engine::GameObject* screw, std::string_view check,
                std::string_view sound_again) {
    sound("calculatorscrewopen");
    set_animator(driver, true);
    set_animator(screw, true);
    // The check is scheduled even if an animator was missing, so the level can still go on. With a
    // turn of 3 seconds, the check comes at 3.0 and the repeated sound at 1.5.
    who.invoke(check, kScrewTurnTime);
    if (!sound_again.empty()) who.invoke(sound_again, kScrewTurnTime / 2);
}

// The collider goes off before the moves are queued, so another tap during the flight cannot queue
// the path twice.
void tap_away(StepChain& chain, engine::GameObject* cover, std::span<const engine::Vec2> path, float leg_time) {
    set_box_collider(cover, false);
    for (engine::Vec2 leg : path) chain.move(cover, leg, leg_time);
}

bool settings_open() { return MainMenu::settingPanelCheck; }

// dispatch_drop() and TapTrigger call this themselves; a step method they run must not call it
// again for the same step.
void step_done() {
    if (auto* p = StepProgress::instance.get()) p->step_done();
}

// The gate "level complete" is fired before anything is shown, so a call that finds no panel still
// uses up the level's one completion. Without a LevelState there is no such latch and each call
// runs through.
void complete_level(const engine::Component& who) {
    // Outside a level (a small test world) there is nothing to remember it by.
    if (auto* s = LevelState::of(who.object()); s && !s->fire("level complete")) return;
    auto* cs = changescene::instance.get();
    const std::string name = std::string(who.type_name()) + " on " + who.object().path();
    // The last level of the list offers no Next; the flow knows which one that is.
    if (cs) cs->checklevel();
    if (!cs)
        engine::Log::missing(name + ": the level flow manager is missing; no level-complete panel shown");
    else if (auto* panel = cs->Levelcomplete.get())
        panel->set_active(true);
    else
        engine::Log::missing(name + ": changescene.Levelcomplete is missing");
    // Played even when the flow manager or its panel is missing.
    effect(0);
    if (cs) cs->DisableSkipUi();
    if (auto* p = StepProgress::instance.get()) p->level_complete();
}

// The callback is a reference to the owner plus the operation's name. unregister_skip() builds the
// same pair and takes no identifier, so both calls need the same owner and op.
void register_skip(const engine::Component& owner, std::string_view identifier, std::string_view op) {
    if (auto* cs = changescene::instance.get())
        cs->RegisterSkipContext(std::string(identifier), SkipCallback{owner.ref(), std::string(op)});
}

void unregister_skip(const engine::Component& owner, std::string_view op) {
    if (auto* cs = changescene::instance.get()) cs->UnregisterSkipContext(SkipCallback{owner.ref(), std::string(op)});
}

}  // namespace game::level
