/*
 * Runs the lens swap as two chains of timed moves, with colliders deciding what the player can
 * touch next. A tap starts BrokelensOut, which clears the cracked lens away, brings the new one in
 * and only then turns on its collider. Dropping that lens on the mount reaches new_lens_fitted
 * through on_trigger_enter, and the end of its jump opens the next tap.
 */
#include "levels/dslr/lensbroke.h"

#include <array>

#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"

namespace game {
namespace {

using engine::Vec2;

// The cracked lens wobbles up and down, swings left, then flies off to the right.
constexpr std::array<Vec2, 4> kBrokenLensPath{{{0.03f, 1.35f}, {0.03f, -1.06f}, {-2.89f, -0.36f}, {38.48f, -0.23f}}};
// Seconds per leg: four legs take 1.2 s, so with the 1 s slide the new lens can be picked up about
// 2.2 s after the tap.
constexpr float kBrokenLensLegTime = 0.3f;
constexpr Vec2 kNewLensWaits{3.73f, -2.15f};
constexpr float kNewLensInTime = 1.0f;

constexpr Vec2 kLensSeated{0, 0};
constexpr float kLensJumpPower = 3.0f;
constexpr int kLensJumps = 1;
constexpr float kLensJumpTime = 0.5f;

constexpr int kTapHint = 0;
constexpr int kLensHint = 1;
constexpr int kFitEffect = 4;

enum LensSlot { kBrokenLens = 1, kNewLens = 2, kNextTap = 3 };

}  // namespace

void lensbroke::reflect(engine::Reflector& r) {
    r.field("LansBroke", LansBroke);
    r.op("BrokelensOut", [this] { BrokelensOut(); });
}

void lensbroke::start() {
    level::steps(world()).add(*this, "dslr lens", [this](level::StepList& out) {
        out.drop<lensbroke>("newbutton", "cap");
        out.tap(lens(kBrokenLens));
        out.tap(lens(kNextTap));
    });
}

engine::GameObject* lensbroke::lens(int slot) const { return level::slot(LansBroke, slot, *this, "LansBroke"); }

void lensbroke::BrokelensOut() {
    // Leaves before anything changes, so the same tap still works once the panel is closed.
    if (level::settings_open()) return;
    level::hint(kTapHint, false);
    engine::GameObject* broken = lens(kBrokenLens);
    // Off before the chain starts, or a second tap during the legs would start another one.
    level::set_box_collider(broken, false);
    engine::GameObject* fresh = lens(kNewLens);
    StepChain chain(*this);
    for (Vec2 leg : kBrokenLensPath) chain.move(broken, leg, kBrokenLensLegTime);
    chain.act([] { level::sound("camerafrontcover"); })
        .move(fresh, kNewLensWaits, kNewLensInTime)
        .act([fresh = level::keep(fresh)] {
            level::set_box_collider(fresh.get(), true);
            level::hint(kLensHint, true);
        })
        .run();
}

void lensbroke::on_trigger_enter(engine::Collider2D& other) {
    engine::GameObject& tool = other.object();
    if (!tool.compare_tag("newbutton") || !object().compare_tag("cap")) return;
    // A refused drop ends here, with the mount's collider still on for another try.
    if (!level::consume_as<Itemdrag>(tool)) return;
    new_lens_fitted(tool);
    level::step_done();
}

void lensbroke::new_lens_fitted(engine::GameObject& fresh) {
    level::settle(&fresh);
    level::sound("allfixingitembacksound");
    level::sound("sharpblast");
    level::effect(kFitEffect);
    level::hint(kLensHint, false);
    level::set_box_collider(&object(), false);
    level::set_box_collider(&fresh, false);
    engine::GameObject* next = lens(kNextTap);
    StepChain(*this)
        .jump(&fresh, kLensSeated, kLensJumpPower, kLensJumps, kLensJumpTime)
        .act([next = level::keep(next)] {
            // Waits for the 0.5 s jump, so the cover can't be tapped under a lens still in the
            // air.
            level::set_box_collider(next.get(), true);
            level::hint(kTapHint, true);
        })
        .run();
}

}  // namespace game
