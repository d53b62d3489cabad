/*
 * Plays the television repair as a run of taps and drops ordered by one step count. A drop enters
 * through on_trigger_enter, is matched with a row of drops(), and goes to a handler. Apart from
 * the new screen's, each handler advances the count, derives its table row or branch from the new
 * value and runs a StepChain. The end of a chain opens the colliders and hints of the next step.
 * Turning a screw leaves the chain and comes back by a delayed call to CheckAnimation or
 * StoppedAnimation, which read the count again, so nothing may advance it in between.
 */
#include "levels/television/tvscene.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tween.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr std::string_view kSkipIdentifier = "TV";
// Has to match the name given to r.op in reflect. StoppedAnimation uses the same op to end a level
// that was played through.
constexpr std::string_view kCompleteOp = "LevelcompleteActive";

// Every landing is the same jump.
constexpr float kJumpPower = 2.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;

// A cover shakes loose and flies off in three legs.
constexpr std::array<Vec2, 3> kCoverPath{{{0.42f, 0.31f}, {-1.31f, 0.31f}, {60.42f, -0.32f}}};
constexpr float kCoverLegTime = 0.5f;
constexpr float kArriveTime = 0.5f;
// One hint serves both covers: cover_off puts it out on either tap, and CheckAnimation lights it
// again once the last old screw is out.
constexpr int kTapHint = 0;
constexpr int kTapEffect = 7;

constexpr Vec2 kNewScreenWaits{3.34f, -3.02f};
constexpr Vec2 kNewScreenLands{-0.28f, 0.28f};
constexpr float kNewScreenScaleTime = 0.7f;
constexpr int kNewScreenHint = 1;
constexpr float kNextPanelDelay = 1.5f;

constexpr Vec2 kScrewdriverWaits{5.91f, 1.3f};
constexpr Vec2 kScrewdriverAway{36.76f, 1.43f};
constexpr Vec2 kTightenerWaits{5.91f, 0.01f};
constexpr Vec2 kTightenerAway{37.22f, -1.77f};
constexpr Vec2 kScrewFalls{0.28f, -11.41f};
// The same four hints serve twice, for undoing the old screws and for tightening the new ones,
// since both rounds visit the corners in the same order.
constexpr int kFirstScrewHint = 5;  // hints 5-8 point at the four screws, in order
constexpr float kTurnTime = 3.0f;
constexpr float kSecondSoundDelay = 1.5f;

// Where the unscrewing screwdriver lands on each old screw (counts 1-4), then where it waits next.
constexpr std::array<Vec2, 4> kUnscrewAt{{{-5.35f, 4.76f}, {4.83f, 4.8f}, {-5.32f, -0.92f}, {4.77f, -0.94f}}};
// Each "last" count is the first count plus the table size minus one: 1 + 4 - 1 = 4 here, 13 for
// the screws going in and 17 for tightening. A table that changes length must change its last
// count too, and the windows below.
constexpr int kLastUnscrew = 4;

// Where each new screw lands in its hole (counts 10-13).
constexpr int kFirstScrewIn = 10;
constexpr std::array<Vec2, 4> kScrewInAt{{{-10.44f, 14.81f}, {9.773f, 14.858f}, {-10.455f, 3.431f}, {9.78f, 3.41f}}};
constexpr int kLastScrewIn = 13;
constexpr int kScrewHoleBase = 2;  // Colliders 2-5
constexpr int kNewScrewBase = 4;   // Nuts 4-7

// Where the tightening screwdriver lands on each new screw (counts 14-17).
constexpr int kFirstTighten = 14;
constexpr std::array<Vec2, 4> kTightenAt{{{-5.33f, 4.83f}, {4.78f, 4.84f}, {-5.338f, -0.873f}, {4.78f, -0.882f}}};
constexpr int kLastTighten = 17;
constexpr int kTightenOrder = 32;

constexpr Vec2 kTrayIn{3.94f, -3.73f};
constexpr Vec2 kTrayAway{40.75f, -4.35f};
constexpr int kFirstBrokenHint = 9;
constexpr float kTrayRotation = 90.0f;

constexpr Vec2 kHolderIn{3.94f, -3.74f};
constexpr Vec2 kHolderAway{43.77f, -2.58f};
constexpr Vec2 kThirdPartIn{4.02f, -3.08f};
constexpr Vec2 kScrewHolderIn{-0.1f, -4.2f};
constexpr int kFittedOrder = 2;
constexpr int kThirdPartOrder = 7;

constexpr float kEffectDelay = 1.0f;
constexpr float kFallEffectDelay = 0.2f;
constexpr float kTightEffectDelay = 0.5f;
constexpr float kCompleteDelay = 1.5f;

// What each step takes, as counts before the drop: a drop outside its step's window is refused and goes
// back. The screwdriver and the new screws share a tag, and so do the old screws and the holes.
constexpr level::Counts kNewScreenWindow = level::at_count(0);  // the count stays 0
// From here to kTightenWindow the ranges join without a gap or overlap, covering counts 0 to 16. A
// step that takes one drop more or less shifts every window after it, as well as the kFirst and
// kLast counts.
constexpr level::Counts kUnscrewWindow{0, 3};                    // to 1 .. 4
constexpr level::Counts kTrayWindow{4, 5};                       // to 5, 6
constexpr level::Counts kNewPartWindow{6, 8};                    // to 7 .. 9
constexpr level::Counts kScrewInWindow{9, 12};                   // to 10 .. 13
constexpr level::Counts kTightenWindow{13, 16};                  // to 14 .. 17

// Row `count - first` of a table, or nothing outside it.
template <std::size_t N>
std::optional<std::size_t> row(int count, int first) {
    // Signed on purpose, so that a count below `first` shows up as a negative row. Count 12 with
    // first 10 gives row 2; count 0 with first 1 gives -1 and so nothing.
    const int i = count - first;
    if (i < 0 || i >= static_cast<int>(N)) return std::nullopt;
    return static_cast<std::size_t>(i);
}

}  // namespace

void tvscene::reflect(engine::Reflector& r) {
    r.field("FrontParts", FrontParts);
    r.field("Tools", Tools);
    r.field("Panels", Panels);
    r.field("Nuts", Nuts);
    r.field("BackParts", BackParts);
    r.field("InternalParts", InternalParts);
    r.field("Colliders", Colliders);
    // The delayed calls find these operations by their text, so a renamed method needs the same
    // change in its invoke string. The compiler does not notice a mismatch.
    r.op("CrackScreenRemove", [this] { CrackScreenRemove(); });
    r.op("TvBackSideRemove", [this] { TvBackSideRemove(); });
    r.op("NextpanelActive", [this] { NextpanelActive(); });
    r.op("CheckAnimation", [this] { CheckAnimation(); });
    r.op("StoppedAnimation", [this] { StoppedAnimation(); });
    r.op("particleplay", [this] { particleplay(); });
    r.op("Soundplay", [this] { Soundplay(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
}

void tvscene::start() {
    level::steps(world()).add(*this, "television", [this](level::StepList& out) {
        // The count is read inside the callback, so the list follows the step in play and not the
        // state at start. The rows are the same ones on_trigger_enter uses, which keeps the two in
        // agreement.
        out.drops<tvscene>(drops(), level::count(*this));
        out.tap(front(0));
        out.tap(back(0));
    });
}

void tvscene::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void tvscene::on_disable() { level::unregister_skip(*this, kCompleteOp); }

// The index meanings are listed beside each vector in the header. The same number names unrelated
// objects in different lists: nut(4) is the first new screw, while target(4) is the third hole.
GameObject* tvscene::front(int i) const { return level::slot(FrontParts, i, *this, "FrontParts"); }
GameObject* tvscene::tool(int i) const { return level::slot(Tools, i, *this, "Tools"); }
GameObject* tvscene::panel(int i) const { return level::slot(Panels, i, *this, "Panels"); }
GameObject* tvscene::nut(int i) const { return level::slot(Nuts, i, *this, "Nuts"); }
GameObject* tvscene::back(int i) const { return level::slot(BackParts, i, *this, "BackParts"); }
GameObject* tvscene::internal(int i) const { return level::slot(InternalParts, i, *this, "InternalParts"); }
GameObject* tvscene::target(int i) const { return level::slot(Colliders, i, *this, "Colliders"); }

// ---- small operations ----

void tvscene::particleplay() {
    // The handlers reach this through invoke, with delays from 0.2 to 1.0 seconds, so that the
    // burst comes after the action that asked for it.
    level::effect(6);
    level::sound("sharpblast");
}

void tvscene::Soundplay() { level::sound("calculatorscrewopen"); }

void tvscene::LevelcompleteActive() { level::complete_level(*this); }

// ---- taps ----

void tvscene::cover_off(GameObject* cover, const char* sound, GameObject* arrives, Vec2 to, GameObject* unlocks,
                        int hint_on) {
    level::effect(kTapEffect);
    level::sound("stars");
    level::sound(sound);
    level::hint(kTapHint, false);
    // The legs and the arrival follow one another, about 3 x 0.5 + 0.5 = 2 seconds in all. Only
    // then does `unlocks` take drops, so nothing can be dropped while the new object is still on
    // its way. The pointer goes through level::keep because the callback runs long after this call
    // has returned.
    StepChain chain(*this);
    level::tap_away(chain, cover, kCoverPath, kCoverLegTime);
    chain.move(arrives, to, kArriveTime)
        .act([unlocks = level::keep(unlocks), hint_on] {
            level::set_box_collider(unlocks.get(), true);
            level::hint(hint_on, true);
        })
        .run();
}

void tvscene::CrackScreenRemove() {
    if (level::settings_open()) return;
    cover_off(front(0), "camerafrontcover", front(1), kNewScreenWaits, front(2), kNewScreenHint);
}

void tvscene::TvBackSideRemove() {
    if (level::settings_open()) return;
    cover_off(back(0), "camerabckcover", tool(0), kTrayIn, internal(0), kFirstBrokenHint);
}

// ---- drops ----

std::span<const level::Drop<tvscene>> tvscene::drops() {
    constexpr auto item = &level::consume_as<Itemdrag>;
    // The pair "tool1" and "nut1" stands in two rows, and only the count tells them apart: 0 to 3
    // leads to screw_out, 9 to 12 to screw_in. Their windows must never overlap. The array is
    // static because the returned span only points into it.
    static constexpr std::array<level::Drop<tvscene>, 6> kDrops{{
        {"cells", "cellrepair", &tvscene::new_screen_fitted, true, item, kNewScreenWindow},
        {"tool1", "nut1", &tvscene::screw_out, true, item, kUnscrewWindow},
        {"broke", "tray", &tvscene::into_tray, true, &level::consume_as<itemdrag2>, kTrayWindow},
        {"broke", "collider1", &tvscene::new_part_fitted, true, item, kNewPartWindow},
        {"tool1", "nut1", &tvscene::screw_in, true, item, kScrewInWindow},
        {"tool", "nut1", &tvscene::tighten_dropped, true, item, kTightenWindow},
    }};
    return kDrops;
}

void tvscene::on_trigger_enter(engine::Collider2D& other) {
    level::dispatch_drop(*this, drops(), other, level::count(*this));
}

void tvscene::new_screen_fitted(GameObject& screen) {
    level::settle(&screen);
    level::sound("allfixingitembacksound");
    invoke("particleplay", kEffectDelay);
    level::hint(kNewScreenHint, false);
    // With its collider off, this target cannot take the screen a second time. That matters here
    // because the count is not advanced and the window would still match. Leaving it at 0 also
    // lets the first old screw make it 1, which is row 0 of kUnscrewAt.
    level::set_box_collider(&object(), false);
    StepChain(*this)
        .scale(&screen, {1, 1, 1}, kNewScreenScaleTime)
        .alongside()
        .jump(&screen, kNewScreenLands, kJumpPower, kJumps, kJumpTime)
        .act([this] { invoke("NextpanelActive", kNextPanelDelay); })
        .run();
}

void tvscene::NextpanelActive() {
    level::set_active(panel(0), false);
    level::set_active(panel(1), true);
    StepChain(*this)
        .move(tool(1), kScrewdriverWaits, 1.0f)
        .act([] { level::hint(kFirstScrewHint, true); })
        .run();
}

void tvscene::start_turning(GameObject& screwdriver, GameObject* screw, const char* end_op) {
    level::sound("calculatorscrewopen");
    level::set_animator(&screwdriver, true);
    level::set_animator(screw, true);
    // Both calls are set on this copy, the one on the drop target. The sound plays at once and
    // again after 1.5 seconds, and `end_op` ends the turn after 3 seconds.
    invoke(end_op, kTurnTime);
    invoke("Soundplay", kSecondSoundDelay);
}

void tvscene::screw_out(GameObject& screwdriver) {
    level::set_box_collider(&object(), false);
    // The row comes from the count after the advance. The third screw takes it from 2 to 3, so the
    // row is 2: hint 5 + 2 = 7 goes out and the screwdriver lands at {-5.32, -0.92}.
    auto i = row<kUnscrewAt.size()>(level::advance(*this), 1);
    if (!i) return;
    // The old screw under this copy turns out with the screwdriver.
    level::hint(kFirstScrewHint + static_cast<int>(*i), false);
    StepChain(*this)
        .jump(&screwdriver, kUnscrewAt[*i], kJumpPower, kJumps, kJumpTime)
        .act([this, t = screwdriver.ref()] {
            if (GameObject* o = t.get()) start_turning(*o, &object(), "CheckAnimation");
        })
        .run();
}

void tvscene::screw_in(GameObject& screw) {
    level::set_box_collider(&object(), false);
    const int count = level::advance(*this);
    auto i = row<kScrewInAt.size()>(count, kFirstScrewIn);
    if (!i) return;
    // A new screw into this hole, in for good; the next screw and hole open, and after the last the
    // tightening begins.
    level::settle(&screw);
    level::sound("camerascrewfitting");
    StepChain chain(*this);
    chain.jump(&screw, kScrewInAt[*i], kJumpPower, kJumps, kJumpTime);
    // Shared by both branches below and run only after the jump, so the screw changes parent once
    // it has landed. It does nothing if the screw no longer exists.
    auto into_hole = [this, t = screw.ref()] {
        if (GameObject* o = t.get()) level::reparent(*o, object());
    };
    if (count < kLastScrewIn) {
        // Hole and screw advance together. After count 10 the row is 0 and `next` is 1, which
        // opens hole target(3) and screw nut(5).
        const int next = static_cast<int>(*i) + 1;
        chain.act([this, next, into_hole] {
            level::set_box_collider(target(kScrewHoleBase + next), true);
            level::set_box_collider(nut(kNewScrewBase + next), true);
            into_hole();
        });
    } else {
        // The screw leaves the holder before the holder is put away, so it stays in sight.
        chain.act(into_hole)
            .act([this] { level::set_active(tool(4), false); })
            .move(tool(5), kTightenerWaits, 0.5f)
            .act([this] {
                level::set_box_collider(tool(1), true);
                // Each hole lost its collider when its screw went in, so the first one has to be
                // opened again to take the tightening screwdriver. StoppedAnimation does the same
                // for the other three.
                level::set_box_collider(target(kScrewHoleBase), true);
                level::hint(kFirstScrewHint, true);
            });
    }
    chain.run();
}

void tvscene::CheckAnimation() {
    invoke("particleplay", kFallEffectDelay);
    level::stop_sound("calculatorscrewopen");
    level::sound("camerascrewfalling");
    const int count = level::count(*this);
    auto i = row<kUnscrewAt.size()>(count, 1);
    if (!i) return;
    const int k = static_cast<int>(*i);
    GameObject* screwdriver = tool(1);
    // screw_out started the animator of its own object, while this stops the one in the list. The
    // two agree only while the old screws come out in the order of Nuts.
    GameObject* screw = nut(k);
    level::set_animator(screwdriver, false);
    level::set_animator(screw, false);
    // The fall has a chain of its own so that it runs at the same time as the screwdriver's way
    // back. In a single chain the second would wait for the first.
    StepChain(*this).jump(screw, kScrewFalls, kJumpPower, kJumps, kJumpTime).run();

    StepChain chain(*this);
    if (count < kLastUnscrew) {
        chain.jump(screwdriver, kScrewdriverWaits, kJumpPower, kJumps, kJumpTime).act([this, k] {
            level::set_box_collider(nut(k + 1), true);
            level::set_box_collider(tool(1), true);
            level::hint(kFirstScrewHint + k + 1, true);
        });
    } else {
        // The last screw is out: the screwdriver leaves and the back cover can be tapped.
        chain.jump(screwdriver, kScrewdriverAway, kJumpPower, kJumps, kJumpTime).act([this] {
            level::set_box_collider(back(0), true);
            level::hint(kTapHint, true);
        });
    }
    chain.run();
}

void tvscene::into_tray(GameObject& part) {
    level::settle(&part);
    level::sound("itemplaceintray");
    invoke("particleplay", kEffectDelay);
    const int count = level::advance(*this);
    // Waits for the landing, like into_hole in screw_in. The collider of this object stays on,
    // because the second broken part comes to the same target.
    auto into_me = [this, p = part.ref()] {
        if (GameObject* o = p.get()) level::reparent(*o, object());
    };
    StepChain chain(*this);
    if (count == 5) {
        level::hint(kFirstBrokenHint, false);
        chain.rotate(&part, kTrayRotation, 1.0f)
            .alongside()
            .jump(&part, {4.65f, -3.39f}, kJumpPower, kJumps, kJumpTime)
            .act(into_me)
            .act([this] {
                level::set_box_collider(internal(1), true);
                level::hint(kFirstBrokenHint + 1, true);
            });
    } else if (count == 6) {
        // The part becomes a child of the tray before the tray moves off. In the other order the
        // tray would leave without it. The target of the first new part opens last, when the
        // holder has arrived.
        level::hint(kFirstBrokenHint + 1, false);
        chain.jump(&part, {4.19f, -3.77f}, kJumpPower, kJumps, kJumpTime)
            .act(into_me)
            .move(tool(0), kTrayAway, 1.0f)
            .move(tool(2), kHolderIn, 1.0f)
            .act([this] { level::set_box_collider(target(0), true); });
    }
    chain.run();
}

void tvscene::new_part_fitted(GameObject& part) {
    level::settle(&part);
    level::sound("allfixingitembacksound");
    invoke("particleplay", kEffectDelay);
    const int count = level::advance(*this);
    auto order = [p = part.ref()](int n) { level::set_sorting_order(p.get(), n); };
    StepChain chain(*this);
    if (count == 7) {
        chain.rotate(&part, 0, 1.0f).alongside();
        // Not a step of the chain: the parent changes during this call, before chain.run(),
        // whereas the broken parts and the screws change theirs only after landing.
        level::reparent(part, object());
        chain.jump(&part, {-1.36f, 0.021f}, kJumpPower, kJumps, kJumpTime).act([this, order] {
            level::set_box_collider(target(1), true);
            level::set_box_collider(back(1), true);
            order(kFittedOrder);
        });
    } else if (count == 8) {
        level::reparent(part, object());
        chain.jump(&part, {-2.83f, 0.68f}, kJumpPower, kJumps, kJumpTime)
            .act([order] { order(kFittedOrder); })
            .move(tool(2), kHolderAway, 1.0f)
            .move(tool(3), kThirdPartIn, 1.0f);
    } else if (count == 9) {
        // The third part stays where it is in the hierarchy.
        chain.scale(&part, {1, 1, 1}, 0.5f)
            .alongside()
            .jump(&part, {0.01f, 0.04f}, kJumpPower, kJumps, kJumpTime)
            .act([this, order] {
                order(kThirdPartOrder);
                // Opens the first pair of hole and new screw. screw_in opens the remaining three
                // pairs one at a time.
                level::set_box_collider(target(kScrewHoleBase), true);
                level::set_box_collider(nut(kNewScrewBase), true);
            })
            .move(tool(4), kScrewHolderIn, 1.0f);
    }
    chain.run();
}

void tvscene::tighten_dropped(GameObject& screwdriver) {
    level::set_sorting_order(&screwdriver, kTightenOrder);
    invoke("particleplay", kEffectDelay);
    level::set_box_collider(&object(), false);
    const int count = level::advance(*this);
    auto i = row<kTightenAt.size()>(count, kFirstTighten);
    if (!i) return;
    // The object under this drop is the hole, so the screw to turn is found by number. Count 15
    // gives k = 1: hint 6 goes out and nut(5) turns.
    const int k = static_cast<int>(*i);
    level::hint(kFirstScrewHint + k, false);
    StepChain(*this)
        .jump(&screwdriver, kTightenAt[*i], kJumpPower, kJumps, kJumpTime)
        .act([this, k, t = screwdriver.ref()] {
            if (GameObject* o = t.get()) start_turning(*o, nut(kNewScrewBase + k), "StoppedAnimation");
        })
        .run();
}

void tvscene::StoppedAnimation() {
    invoke("particleplay", kTightEffectDelay);
    level::stop_sound("calculatorscrewopen");
    const int count = level::count(*this);
    auto i = row<kTightenAt.size()>(count, kFirstTighten);
    if (!i) return;
    const int k = static_cast<int>(*i);
    GameObject* screwdriver = tool(5);
    level::set_animator(screwdriver, false);
    level::set_animator(nut(kNewScrewBase + k), false);
    StepChain chain(*this);
    if (count < kLastTighten) {
        // Hint, screwdriver and next hole open together once the screwdriver is back at its
        // waiting place. After count 15, k is 1, so hint 7 and hole target(4) come next.
        chain.move(screwdriver, kTightenerWaits, 0.5f).act([this, k] {
            level::hint(kFirstScrewHint + k + 1, true);
            level::set_box_collider(tool(5), true);
            level::set_box_collider(target(kScrewHoleBase + k + 1), true);
        });
    } else {
        // Reached only at count 17, after the fourth screw. The level completes 1.5 seconds after
        // the screwdriver has left, which gives the effect time to show.
        chain.move(screwdriver, kTightenerAway, 0.5f).act([this] {
            level::effect(1);
            invoke("LevelcompleteActive", kCompleteDelay);
        });
    }
    chain.run();
}

}  // namespace game
