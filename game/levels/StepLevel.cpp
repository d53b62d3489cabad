/*
 * Plays a level written in the scene file as a list of steps: drop a part, tap an object or rub a
 * mask. The count done_ doubles as the index of the current step. Drops and rubs are noticed in
 * update, taps arrive through a named operation, and all three end in finish_step. That moves the
 * count on at once, then runs the step's moves as a chain whose end switches on objects and hints.
 * After the last step the chain schedules Complete.
 */
#include "game/levels/StepLevel.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/flow/indications.h"
#include "game/levels/StepChain.h"
#include "game/levels/TapTrigger.h"
#include "game/levels/levelkit.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"
#include "game/tools/DragTool.h"

namespace game {
namespace {

const engine::EnumNames kKinds{{"drop", "tap", "rub"}};
const engine::EnumNames kFates{{"back", "fit", "hide"}};

// The skip offer and the delayed ending both call the operation by this name, so it must equal the
// string registered in reflect.
constexpr std::string_view kCompleteOp = "Complete";

}  // namespace

void StepMove::reflect(engine::Reflector& r) {
    r.field("object", object);
    r.field("to", to);
    r.field("seconds", seconds);
}

void LevelStep::reflect(engine::Reflector& r) {
    r.field("kind", kind, kKinds);
    r.field("part", part);
    r.field("target", target);
    r.field("then", then, kFates);
    r.field("at", at);
    r.field("seconds", seconds);
    r.field("off", off);
    r.field("on", on);
    r.field("hintsOff", hintsOff);
    r.field("hintsOn", hintsOn);
    r.field("moves", moves);
    r.field("effect", effect);
    r.field("sound", sound);
}

void StepLevel::reflect(engine::Reflector& r) {
    r.field("steps", steps);
    r.field("completeDelay", completeDelay);
    r.op("Tapped", [this] { Tapped(); });
    r.op("Complete", [this] { Complete(); });
}

// The check only logs; a level with a faulty step still runs.
void StepLevel::start() { check_steps(); }

void StepLevel::on_enable() { level::register_skip(*this, object().name(), kCompleteOp); }

// A skip callback is matched by component and operation, so this has to pass the same pair as
// on_enable.
void StepLevel::on_disable() { level::unregister_skip(*this, kCompleteOp); }

// A step the player could never finish is a fault of the scene file: said once, naming the step.
void StepLevel::check_steps() const {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const LevelStep& s = steps[i];
        const std::string at = "StepLevel on " + object().path() + ": steps[" + std::to_string(i) + "] ";
        engine::GameObject* t = s.target.get();
        if (!t) {
            engine::Log::error(at + "has no target");
            // The checks below all read the target.
            continue;
        }
        switch (s.kind) {
            case LevelStep::Kind::Drop:
                if (s.part.empty()) engine::Log::error(at + "names no part (the tag of what is dropped)");
                if (!t->get_component<engine::Collider2D>())
                    engine::Log::error(at + "drops onto " + t->path() + ", which has no collider");
                break;
            case LevelStep::Kind::Tap: {
                const auto* tap = t->get_component<TapTrigger>();
                // One matching binding is enough, but it must point at this very object, since
                // Tapped runs there.
                bool bound = false;
                if (tap)
                    for (const TapBinding& b : tap->bindings) bound |= b.target.get() == &object() && b.op == "Tapped";
                if (!bound) engine::Log::error(at + "taps " + t->path() + ", whose TapTrigger does not bind \"Tapped\" to " + object().path());
                break;
            }
            case LevelStep::Kind::Rub:
                // A mask completes only while a handler listens to it.
                if (!t->get_component<QuorinMasking>() || !t->get_component<terynaam>())
                    engine::Log::error(at + "rubs " + t->path() + ", which is not a mask (QuorinMasking and terynaam)");
                break;
        }
    }
}

// Null once all steps are done: with four steps, done_ at 4 is past the end, and update and Tapped
// then do nothing.
const LevelStep* StepLevel::current() const {
    return done_ >= 0 && static_cast<std::size_t>(done_) < steps.size() ? &steps[static_cast<std::size_t>(done_)] : nullptr;
}

void StepLevel::update() {
    const LevelStep* now = current();
    if (!now) return;
    // A rub is polled through the mask's completed flag. While one is current, drops are neither
    // taken nor refused.
    if (now->kind == LevelStep::Kind::Rub) {
        const auto* mask = now->target ? now->target->get_component<QuorinMasking>() : nullptr;
        if (mask && mask->completed) {
            level::set_mask(now->target.get(), false);
            finish_step();
        }
        return;
    }
    // This runs during tap steps too, so a part dropped too early still gets its refusal.
    take_drop();
}

// The part being dragged, against every drop target of the level: the current step's takes it, any other
// answers the drop with a refusal.
void StepLevel::take_drop() {
    engine::GameObject* held = world().input().pressed_object();
    const auto* drag = held ? held->get_component<DragTool>() : nullptr;
    const auto* own = held ? held->get_component<engine::Collider2D>() : nullptr;
    if (!drag || !drag->isColide || drag->settled || !own || !own->takes_part()) return;
    // Where the part is now, after this frame's drag moved it: the contacts of the physics step are a move
    // behind, and a release in the next frame would let go of a part that reached its target last move.
    auto touching = [&](const LevelStep& s) -> engine::GameObject* {
        // Null for tap and rub targets, so only drop steps can take or refuse a part.
        engine::GameObject* target = s.target.get();
        const auto* col = target && s.kind == LevelStep::Kind::Drop ? target->get_component<engine::Collider2D>() : nullptr;
        return col && col->takes_part() && own->overlaps(*col) ? target : nullptr;
    };
    // Parts are matched by tag, so any object with the right tag will do. The return holds even
    // when consume says no, which keeps the right part on the right target from being refused
    // below.
    if (const LevelStep* now = current(); now && held->compare_tag(now->part) && touching(*now)) {
        if (level::consume(*held)) dropped(*now, *held);
        return;
    }
    // Finished and later steps count as well: the part for step 3 held over the target of step 1
    // is refused.
    for (const LevelStep& s : steps)
        if (engine::GameObject* target = touching(s)) level::refuse(*held, *target);
}

void StepLevel::dropped(const LevelStep& step, engine::GameObject& part) {
    // Not null here, because take_drop has already found a DragTool on the part.
    auto* drag = part.get_component<DragTool>();
    auto& tweens = world().tweens();
    switch (step.then) {
        case LevelStep::Fate::Back: {
            // A tool: home again, then free to be picked up for a later step.
            auto tool = drag->ref_as<DragTool>();
            tweens.move(part, drag->originalPosition, step.seconds).on_complete([tool] {
                if (tool) tool->OnMouseUpWokring();
            });
            break;
        }
        case LevelStep::Fate::Fit: {
            // A target at (2, 1, 0) with an offset of (0.5, -0.25) puts the part at (2.5, 0.75,
            // 0).
            const engine::Vec3 to = step.target->position() + engine::Vec3{step.at.x, step.at.y, 0};
            level::settle(&part);
            auto tool = drag->ref_as<DragTool>();
            tweens.move(part, to, step.seconds).on_complete([tool] {
                if (!tool) return;
                // Back in its own sorting layer, but no longer a thing to touch.
                tool->OnMouseUpWokring();
                if (auto* c = tool->object().get_component<engine::Collider2D>()) c->set_enabled(false);
            });
            break;
        }
        case LevelStep::Fate::Hide:
            part.set_active(false);
            break;
    }
    // The step ends as the part's tween starts, so the step's own moves can overlap with it.
    finish_step();
}

void StepLevel::Tapped() {
    if (level::settings_open()) return;
    const LevelStep* now = current();
    const engine::GameObject* tapped = world().input().pressed_object();
    // The pressed object must be the current step's target, so tapping a later one early does
    // nothing.
    if (!now || now->kind != LevelStep::Kind::Tap || !tapped || tapped != now->target.get()) return;
    finish_step();
}

// Needs a current step, since the index is not checked here; callers test current() first.
void StepLevel::finish_step() {
    const LevelStep& step = steps[static_cast<std::size_t>(done_)];
    // Counting before the effects means the next step accepts input while this step's moves are
    // still running.
    ++done_;
    // Taps and masks tell the step bar themselves; a drop this table took does it here.
    if (step.kind == LevelStep::Kind::Drop) level::step_done();
    const bool last = static_cast<std::size_t>(done_) == steps.size();

    for (const auto& o : step.off) level::set_active(o.get(), false);
    for (int h : step.hintsOff) hint(h, false);
    if (auto* fx = step.effect.get()) fx->play();
    if (!step.sound.empty()) level::sound(step.sound);

    StepChain chain(*this);
    // All moves start together and the chain waits for the last one listed: with moves of 2 s and
    // then 0.5 s, it goes on after 0.5 s. With no moves it goes on at once.
    for (std::size_t i = 0; i < step.moves.size(); ++i) {
        chain.move(step.moves[i].object.get(), step.moves[i].to, step.moves[i].seconds);
        if (i + 1 < step.moves.size()) chain.alongside();
    }
    // The chain can outlive this component, so it keeps a checked reference. The index is fixed
    // now because done_ may have advanced by the time this runs.
    chain.act([self = ref_as<StepLevel>(), index = done_ - 1, last] {
             if (!self) return;
             const LevelStep& done = self->steps[static_cast<std::size_t>(index)];
             for (const auto& o : done.on) level::set_active(o.get(), true);
             for (int h : done.hintsOn) self->hint(h, true);
             if (last) self->invoke(kCompleteOp, self->completeDelay);
         })
        .run();
}

// The skip offer can call this as well as the final step, so it must not rely on every step being
// done.
void StepLevel::Complete() { level::complete_level(*this); }

// Hints come from the registry on this object, not the shared instance, so slot numbers are the
// level's own. If it is missing, the fault is logged and the step goes on.
void StepLevel::hint(int slot, bool on) {
    auto* reg = object().get_component<indications>();
    if (!reg) {
        engine::Log::error("StepLevel on " + object().path() + ": no indications beside it for hint " + std::to_string(slot));
        return;
    }
    level::set_active(level::slot(reg->Indications, slot, *reg, "Indications"), on);
}

}  // namespace game
