/*
 * Drives the oven repair as drops, taps and mask cleanings ordered by one step count for the
 * level. A drop enters through on_trigger_enter, which gives takes() and the current count to the
 * dispatcher; most handlers then raise the count, look up the new value in a table and run a
 * StepChain whose last act opens the next colliders and hints. Opening the door, tapping the box
 * out and putting it back do not raise the count, so colliders and the kBoxBack name order them. A
 * screw goes from landing to screw_action to StopedNutsAnimation, which works out the nut from the
 * count.
 */
#include "levels/oven/ovenscene.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/flow/changescene.h"
#include "game/levels/StepChain.h"
#include "game/levels/TapTrigger.h"
#include "game/levels/levelkit.h"
#include "game/levels/rows.h"
#include "game/levels/steps.h"
#include "game/tools/itemdrag1.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The oven's one stage panel, whose completed masks are steps.
constexpr int kStage = 0;
// The skip is registered with the same op that the last screw invokes, so both ways of finishing
// run LevelcompleteActive.
constexpr std::string_view kSkipIdentifier = "Oven";
constexpr std::string_view kCompleteOp = "LevelcompleteActive";

// Every landing on a target is the same jump.
constexpr float kJumpPower = 2.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;
constexpr float kMoveTime = 1.0f;

// Where the tools come in to and go off to (local positions).
constexpr Vec2 kCleanerIn{5.12f, 1.26f};
constexpr Vec2 kCleanerAway{33.24f, 0.61f};
constexpr Vec2 kHolderIn{4.1f, -3.8f};  // the tray and the holder of the new parts
constexpr Vec2 kHolderAway{47.26f, -2.51f};
constexpr Vec2 kScrewdriverRest{-6.21f, 0.19f};
constexpr Vec2 kScrewdriverBack{-6.1f, -0.1f};
constexpr Vec2 kScrewdriverGoneUnscrewed{-74.1f, -0.5f};
constexpr Vec2 kScrewdriverGoneScrewed{-44.36f, -0.87f};
constexpr Vec2 kNutsHolderIn{-0.07f, -3.95f};
constexpr Vec2 kNutsHolderAway{30.56f, -2.63f};
constexpr Vec2 kOldNutFalls{-2.68f, -12.29f};
// Three legs run one after another at 0.5 seconds each, so the box is gone after 1.5 seconds; the
// last leg takes it far off to the right, and kBoxWaits later brings it back.
constexpr std::array<Vec2, 3> kBoxOutPath{{{1.1f, -0.48f}, {-1.07f, -0.61f}, {64.5f, 0.1f}}};
constexpr float kBoxOutLegTime = 0.5f;
constexpr Vec2 kBoxWaits{6.4f, -1.9f};
constexpr Vec2 kBoxHome{-0.06f, -0.52f};

constexpr float kFirstHintsTime = 4.0f;
constexpr float kFlashHintTime = 3.0f;
constexpr float kDoorOpeningTime = 1.5f;
constexpr float kSparkleDelay = 0.2f;
// Counted from the drop, this is 0.2 seconds after a 0.5 second jump lands. The internal parts
// make a 1.0 second move instead, so their sparkle comes while they are still moving.
constexpr float kDropSparkleDelay = 0.7f;
constexpr float kCompleteDelay = 1.5f;
constexpr int kScrewdriverOrder = 32;
constexpr std::string_view kScrewSound = "calculatorscrewopen";

// The masks hand over to the next one as each is cleaned, by the count the cleaning reaches.
struct MaskHandOver {
    int count;
    int done, next;
    int hint_off, hint_on;
    bool flash;  // hint 1 shows for a while
};
// Each row's hint_on is the next row's hint_off, and the last hint_on equals kLastMaskHint, so a
// changed hint number must be changed in both places.
constexpr std::array<MaskHandOver, 3> kMaskHandOvers{{
    {1, 0, 1, 35, 36, true},
    {2, 1, 2, 36, 37, false},
    {3, 2, 3, 37, 38, false},
}};
constexpr int kLastMaskCount = 4;
constexpr int kLastMaskHint = 38;

// "cells" onto "tray", by the count the drop reaches: how the item lands and what follows.
struct CellsDrop {
    int count;
    std::string_view sound;  // "" plays nothing
    int hint_off;            // -1 switches nothing
    std::optional<Vec3> scale;
    // Done before the jump, so that "to" is a position in the target's own frame.
    bool reparent;
    bool close_target;  // the target takes nothing more
    bool jumps;         // a jump onto the target, else a plain move
    Vec2 to;
    void (ovenscene::*then)(GameObject& item);
};

// The screwdriver's landings on the old nuts (9-12) and on the new nuts in their holes (19-22), with the
// hint that goes off and the nut it turns (-1: the nut it landed on).
struct ScrewLanding {
    int count;
    int hint_off;
    Vec2 lands;
    int nut;
};
// Keyed by the count after the drop has raised it: the first landing takes the count from 8 to 9
// and finds row 9.
constexpr std::array<ScrewLanding, 4> kUnscrews{{
    {9, 5, {-5.28f, 3.75f}, -1},
    {10, 6, {5.18f, 3.72f}, -1},
    {11, 7, {-5.29f, -1.49f}, -1},
    {12, 8, {5.17f, -1.43f}, -1},
}};
constexpr std::array<ScrewLanding, 4> kScrewIns{{
    {19, 5, {-5.28f, 3.75f}, 4},
    {20, 6, {5.21f, 3.75f}, 5},
    {21, 7, {-5.31f, -1.5f}, 6},
    {22, 8, {5.17f, -1.424f}, 7},
}};
// These ranges must match the first and last rows of kUnscrews and kScrewIns, because
// StopedNutsAnimation subtracts the first count to get the slot of the nut.
constexpr int kFirstUnscrew = 9, kLastUnscrew = 12;
constexpr int kFirstScrewIn = 19, kLastScrewIn = 22;
// The hint for a following nut is this plus the turns already done, less one: after the turn at
// count 9 it is 6, which is the hint_off of row 10. Unscrewing and screwing in share these hints.
constexpr int kNextNutHint = 6;  // hints 6, 7, 8 show the second to fourth nut

// The new nuts jump to their holes in the holder's frame, by count.
struct NutHole {
    int count;
    Vec2 lands;
};
constexpr std::array<NutHole, 4> kNutHoles{{
    {15, {-10.43f, 12.22f}},
    {16, {10.56f, 12.17f}},
    {17, {-10.47f, 1.66f}},
    {18, {10.48f, 1.82f}},
}};
constexpr int kLastNutCount = 18;
// The slot of a new nut and that of its hole stay two apart: nut 4 goes with collider 2, nut 7
// with collider 5.
constexpr int kFirstNewNut = 4;  // Nuts 4-7
constexpr int kFirstHole = 2;    // colliders 2-5

}  // namespace

// The op names are called as strings by invoke, on_mask, the skip registration and turn_screw, so
// a renamed op has to be renamed at those callers too.
void ovenscene::reflect(engine::Reflector& r) {
    r.field("Masks", Masks);
    r.field("Tools", Tools);
    r.field("Brokenitems", Brokenitems);
    r.field("Changepart", Changepart);
    r.field("colliders", colliders);
    r.field("panels", panels);
    r.field("Nuts", Nuts);
    r.field("InternalParts", InternalParts);
    r.op("OvenDoorOpen", [this] { OvenDoorOpen(); });
    r.op("OvenBoxOut", [this] { OvenBoxOut(); });
    r.op("MaskCheck", [this] { MaskCheck(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
    r.op("IndicationOff", [this] { IndicationOff(); });
    r.op("Particleplay", [this] { Particleplay(); });
    r.op("Playsound", [this] { Playsound(); });
    r.op("PanelFourActive", [this] { PanelFourActive(); });
    r.op("StopedNutsAnimation", [this] { StopedNutsAnimation(); });
}

// The mask hook and the step list are set up before the cleaning tool starts to move in. The
// opening hints stay for 4 seconds after it has arrived.
void ovenscene::start() {
    level::on_mask(*this, kStage, "MaskCheck");
    publish_steps();
    StepChain(*this)
        .move(level::slot(Tools, 1, *this, "Tools"), kCleanerIn, kMoveTime)
        .act([this] { invoke("IndicationOff", kFirstHintsTime); })
        .run();
}

void ovenscene::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void ovenscene::on_disable() { level::unregister_skip(*this, kCompleteOp); }

// ---- by name ----

void ovenscene::IndicationOff() {
    // Serves two occasions, the opening hints from start() and the flash of hint 1 after the first
    // mask, so both hints are switched off whichever one asked.
    level::hint(39, false);
    level::hint(1, false);
}

void ovenscene::Particleplay() {
    level::effect(5);
    level::sound("starslong");
}

void ovenscene::Playsound() { level::sound(kScrewSound); }

// Runs 1.5 seconds after OvenDoorOpen and swaps the opening-door view for the open oven. Hint 5
// stays on until the screwdriver's first landing, row 9 of kUnscrews, switches it off.
void ovenscene::PanelFourActive() {
    level::set_active(level::slot(panels, 1, *this, "panels"), false);
    level::set_active(level::slot(panels, 2, *this, "panels"), true);
    level::hint(5, true);
}

// The oven is the last level: its panel offers Selection and Home but no Next, as the watch's does.
void ovenscene::LevelcompleteActive() {
    // The flow object may be absent; the level is still completed without it.
    if (auto* flow = changescene::instance.get()) flow->checklevelEnd();
    level::complete_level(*this);
}

// ---- taps ----

void ovenscene::OvenDoorOpen() {
    level::effect(8);
    level::sound("starslong");
    level::sound("tap");
    level::hint(4, false);
    level::set_active(level::slot(panels, 0, *this, "panels"), false);
    level::set_active(level::slot(panels, 1, *this, "panels"), true);
    invoke("PanelFourActive", kDoorOpeningTime);
}

void ovenscene::OvenBoxOut() {
    if (level::settings_open()) return;
    level::effect(8);
    level::sound("starslong");
    level::sound("tap");
    level::hint(4, false);
    GameObject* box = level::slot(InternalParts, 0, *this, "InternalParts");
    // Off before the box moves, so it cannot be tapped again on its way out. It stays off until
    // second_internal_in has brought the box back as a part to drag.
    level::set_box_collider(box, false);
    StepChain chain(*this);
    for (Vec2 leg : kBoxOutPath) chain.move(box, leg, kBoxOutLegTime);
    chain
        .act([this] {
            // The first internal place opens only once the box has left. The count is still 12,
            // the value the first internal drop is listed under.
            level::set_box_collider(level::slot(InternalParts, 1, *this, "InternalParts"), true);
            level::hint(9, true);
        })
        .run();
}

// ---- masks ----

void ovenscene::MaskCheck() {
    // Counts 1 to 3 hand over to the next mask, count 4 sends the cleaning tool away and brings
    // the tray, and other counts do nothing. At count 2, for example, mask 1 goes off, mask 2
    // comes on and hint 36 gives way to 37.
    const int n = level::count(*this);
    if (const MaskHandOver* h = level::row_for(kMaskHandOvers, n)) {
        level::set_mask(level::slot(Masks, h->done, *this, "Masks"), false);
        level::set_mask(level::slot(Masks, h->next, *this, "Masks"), true);
        if (h->flash) level::hint(1, true);
        level::hint(h->hint_off, false);
        level::hint(h->hint_on, true);
        if (h->flash) invoke("IndicationOff", kFlashHintTime);
        return;
    }
    if (n != kLastMaskCount) return;
    level::hint(kLastMaskHint, false);
    GameObject* cleaner = level::slot(Tools, 1, *this, "Tools");
    StepChain(*this)
        .move(cleaner, kCleanerAway, kMoveTime)
        .act([this] { level::set_active(level::slot(Tools, 1, *this, "Tools"), false); })
        .move(level::slot(Tools, 0, *this, "Tools"), kHolderIn, kMoveTime)
        .act([this] {
            // The first broken item becomes reachable only when the tray has arrived to take it.
            level::set_box_collider(level::slot(Brokenitems, 0, *this, "Brokenitems"), true);
            level::hint(2, true);
            invoke("Particleplay", kSparkleDelay);
        })
        .run();
}

// ---- drops ----

namespace {

// Marks that the box is back. The count is 14 both before and after that drop, so the count alone
// could not hold the new nuts until it is done.
constexpr std::string_view kBoxBack = "oven:inner box back";

}  // namespace

std::span<const ovenscene::Take> ovenscene::takes() {
    using O = ovenscene;
    using level::at_count;
    // The counts here are those before the drop, while the handlers' tables use the count after
    // it. The second broken item is listed at 5, advance() returns 6, and kCellsDrops is searched
    // for 6; a step added or moved must be shifted in both tables.
    static constexpr std::array<Take, 19> kTakes{{
        // The two broken items into the tray, the two new parts into their places.
        {"cells", "tray", &O::cells_into_tray, at_count(4), {&O::Brokenitems, 0}, {&O::Tools, 0}},
        {"cells", "tray", &O::cells_into_tray, at_count(5), {&O::Brokenitems, 1}, {&O::Tools, 0}},
        {"cells", "tray", &O::cells_into_tray, at_count(6), {&O::Changepart, 0}, {&O::colliders, 0}},
        {"cells", "tray", &O::cells_into_tray, at_count(7), {&O::Changepart, 1}, {&O::colliders, 1}},
        // The old nuts out in slot order.
        {"tool1", "nut1", &O::screwdriver_on_nut, at_count(8), {&O::Tools, 3}, {&O::Nuts, 0}},
        {"tool1", "nut1", &O::screwdriver_on_nut, at_count(9), {&O::Tools, 3}, {&O::Nuts, 1}},
        {"tool1", "nut1", &O::screwdriver_on_nut, at_count(10), {&O::Tools, 3}, {&O::Nuts, 2}},
        {"tool1", "nut1", &O::screwdriver_on_nut, at_count(11), {&O::Tools, 3}, {&O::Nuts, 3}},
        // Either lamp, first into the place the box left open, then into the second.
        {"cells", "tray", &O::cells_into_tray, at_count(12), {}, {&O::InternalParts, 1}},
        {"cells", "tray", &O::cells_into_tray, at_count(13), {}, {&O::InternalParts, 2}},
        // The inner box back, once.
        {"tool2", "tray", &O::inner_box_back, at_count(14), {&O::InternalParts, 0}, {}, kBoxBack},
        // The new nuts, each into its own hole, once the box is back.
        {"nut1", "collider1", &O::new_nut_into_hole, at_count(14), {&O::Nuts, 4}, {&O::colliders, 2}, {}, kBoxBack},
        {"nut1", "collider1", &O::new_nut_into_hole, at_count(15), {&O::Nuts, 5}, {&O::colliders, 3}, {}, kBoxBack},
        {"nut1", "collider1", &O::new_nut_into_hole, at_count(16), {&O::Nuts, 6}, {&O::colliders, 4}, {}, kBoxBack},
        {"nut1", "collider1", &O::new_nut_into_hole, at_count(17), {&O::Nuts, 7}, {&O::colliders, 5}, {}, kBoxBack},
        // Screwed in, hole by hole.
        {"tool1", "collider1", &O::screwdriver_on_hole, at_count(18), {&O::Tools, 3}, {&O::colliders, 2}},
        {"tool1", "collider1", &O::screwdriver_on_hole, at_count(19), {&O::Tools, 3}, {&O::colliders, 3}},
        {"tool1", "collider1", &O::screwdriver_on_hole, at_count(20), {&O::Tools, 3}, {&O::colliders, 4}},
        {"tool1", "collider1", &O::screwdriver_on_hole, at_count(21), {&O::Tools, 3}, {&O::colliders, 5}},
    }};
    return kTakes;
}

void ovenscene::publish_steps() {
    level::steps(world()).add(*this, "oven", [this](level::StepList& out) {
        // Read anew when the list is built, not captured when the steps are published, so the
        // drops offered follow the level's progress.
        const int n = level::count(*this);
        level::publish_part_drops(out, *this, takes(), n);
        out.taps_below(level::level_of(object()));
        out.rubs(Masks);
    });
}

// The count is read before any handler raises it, which is what the at_count conditions in takes()
// expect.
void ovenscene::on_trigger_enter(engine::Collider2D& other) {
    level::dispatch_part_drop(*this, takes(), other, level::count(*this));
}

// Stops the same pair from meeting again while the tool jumps or turns. The later steps must
// switch the colliders on again: the screwdriver's after each turn that has another nut to follow,
// the holes' when they are to be screwed. cells_into_tray does not use it, since the tray has to
// stay open for the second broken item.
void ovenscene::lock(GameObject& tool) {
    level::set_box_collider(&tool, false);
    level::set_box_collider(&object(), false);
}

void ovenscene::cells_into_tray(GameObject& item) {
    // Here, where the steps that follow are reachable.
    static const std::array<CellsDrop, 6> kCellsDrops{{
        {5, "itemplaceintray", 2, Vec3{0.6f, 0.6f, 0}, true, false, true, {0.04f, 1.06f}, &ovenscene::first_broken_in},
        {6, "itemplaceintray", 3, Vec3{1, 1, 0}, true, false, true, {0, 0}, &ovenscene::second_broken_in},
        {7, "allfixingitembacksound", -1, Vec3{1, 1, 0}, true, true, true, {0.09f, 0.06f}, &ovenscene::first_part_in},
        {8, "allfixingitembacksound", -1, Vec3{1.56f, 1.56f, 0}, true, false, true, {-0.36f, -0.49f},
         &ovenscene::second_part_in},
        {13, "", 9, std::nullopt, false, false, false, {1.79f, 0.63f}, &ovenscene::first_internal_in},
        {14, "", 10, std::nullopt, false, false, false, {-1.96f, 0.56f}, &ovenscene::second_internal_in},
    }};
    level::settle(&item);
    invoke("Particleplay", kDropSparkleDelay);
    // The count goes up as soon as the item is dropped, before it has landed; the step's follow-up
    // waits for the end of the chain.
    const CellsDrop* d = level::row_for(kCellsDrops, level::advance(*this));
    if (!d) return;
    if (!d->sound.empty()) level::sound(d->sound);
    if (d->hint_off >= 0) level::hint(d->hint_off, false);
    // Runs beside the chain, not in it. It lasts 1.0 second against 0.5 for the jump, so the
    // follow-up starts while the item is still changing size.
    if (d->scale) world().tweens().scale(item, *d->scale, kMoveTime);
    if (d->reparent) level::reparent(item, object());
    if (d->close_target) level::set_box_collider(&object(), false);
    StepChain chain(*this);
    if (d->jumps)
        chain.jump(&item, d->to, kJumpPower, kJumps, kJumpTime);
    else
        chain.move(&item, d->to, kMoveTime);
    chain
        .act([this, then = d->then, item = item.ref()] {
            // The item is held as a reference and looked up again after the landing; if it is gone
            // by then, the follow-up is skipped.
            if (GameObject* o = item.get()) (this->*then)(*o);
        })
        .run();
}

void ovenscene::first_broken_in(GameObject& item) {
    // The second broken item opens only after the first has landed, which keeps the two drops in
    // the order of counts 5 and 6.
    level::set_box_collider(level::slot(Brokenitems, 1, *this, "Brokenitems"), true);
    level::reparent(item, object());
    level::hint(3, true);
}

// The tray leaves with both items, which were made its children, and only then does the holder of
// the new parts come to the same spot. The first place opens last, so no part can be fitted before
// the holder is there.
void ovenscene::second_broken_in(GameObject&) {
    StepChain(*this)
        .move(level::slot(Tools, 0, *this, "Tools"), kHolderAway, kMoveTime)
        .move(level::slot(Tools, 2, *this, "Tools"), kHolderIn, kMoveTime)
        .act([this] { level::set_box_collider(level::slot(colliders, 0, *this, "colliders"), true); })
        .run();
}

// Place 0 was already closed by its row's close_target, so the second part can only go to place 1.
void ovenscene::first_part_in(GameObject&) {
    level::set_box_collider(level::slot(colliders, 1, *this, "colliders"), true);
    level::set_box_collider(level::slot(Changepart, 1, *this, "Changepart"), true);
}

void ovenscene::second_part_in(GameObject&) {
    StepChain(*this)
        .move(level::slot(Tools, 2, *this, "Tools"), kHolderAway, kMoveTime)
        .act([this] {
            // The closed door answers only now, after both new parts are in and their holder has
            // moved away.
            level::set_box_collider(level::slot(panels, 0, *this, "panels"), true);
            level::hint(4, true);
        })
        .run();
}

void ovenscene::first_internal_in(GameObject&) {
    level::set_box_collider(level::slot(InternalParts, 2, *this, "InternalParts"), true);
    level::hint(10, true);
}

// The inner box stops being a tap target and becomes a part to drag back in.
void ovenscene::second_internal_in(GameObject&) {
    GameObject* box = level::slot(InternalParts, 0, *this, "InternalParts");
    level::add_component<itemdrag1>(box);
    level::remove_component<TapTrigger>(box);
    StepChain(*this)
        .move(box, kBoxWaits, kMoveTime)
        .act([this] {
            // The collider comes back after the box has reached its waiting spot, by which time it
            // has the drag component and no longer the tap trigger.
            level::set_box_collider(level::slot(InternalParts, 0, *this, "InternalParts"), true);
            level::set_box_collider(level::slot(InternalParts, 1, *this, "InternalParts"), true);
            // Opens the first nut hole early; its row in takes() still holds the nut back until
            // kBoxBack is set.
            level::set_box_collider(level::slot(colliders, kFirstHole, *this, "colliders"), true);
            level::hint(11, true);
        })
        .run();
}

// Does not raise the count, which stays at 14 for the first new nut. The holder of the nuts comes
// in after the box has landed, and hint 12 then points to the first of them.
void ovenscene::inner_box_back(GameObject& box) {
    lock(box);
    level::settle(&box);
    level::sound("allfixingitembacksound");
    invoke("Particleplay", kSparkleDelay);
    level::hint(11, false);
    StepChain(*this)
        .jump(&box, kBoxHome, kJumpPower, kJumps, kJumpTime)
        .move(level::slot(Tools, 4, *this, "Tools"), kNutsHolderIn, kMoveTime)
        .act([] { level::hint(12, true); })
        .run();
}

// ---- nuts ----

void ovenscene::screw_action(GameObject* nut) {
    // Both names are ops from reflect(): the first is to run when the turn stops, the second plays
    // the screw sound.
    level::turn_screw(*this, level::slot(Tools, 3, *this, "Tools"), nut, "StopedNutsAnimation", "Playsound");
}

void ovenscene::screwdriver_on_nut(GameObject& tool) {
    lock(tool);
    // Raised before the jump, so the count already names this turn when StopedNutsAnimation reads
    // it. It cannot move on meanwhile, because the screwdriver's collider stays off until the turn
    // has been dealt with.
    const ScrewLanding* s = level::row_for(kUnscrews, level::advance(*this));
    if (!s) return;
    level::hint(s->hint_off, false);
    StepChain(*this)
        .jump(&tool, s->lands, kJumpPower, kJumps, kJumpTime)
        .act([this] { screw_action(&object()); })
        .run();
}

void ovenscene::screwdriver_on_hole(GameObject& tool) {
    lock(tool);
    level::set_sorting_order(&tool, kScrewdriverOrder);
    const ScrewLanding* s = level::row_for(kScrewIns, level::advance(*this));
    if (!s) return;
    level::hint(s->hint_off, false);
    // This copy sits on the hole, not on the nut, so the nut to turn comes from the table: count
    // 20 turns Nuts[5]. On the old nuts the copy's own object is the nut.
    const int nut = s->nut;
    StepChain(*this)
        .jump(&tool, s->lands, kJumpPower, kJumps, kJumpTime)
        .act([this, nut] { screw_action(level::slot(Nuts, nut, *this, "Nuts")); })
        .run();
}

void ovenscene::new_nut_into_hole(GameObject& nut) {
    lock(nut);
    level::settle(&nut);
    level::sound("camerascrewfitting");
    const int n = level::advance(*this);
    const NutHole* hole = level::row_for(kNutHoles, n);
    if (!hole) return;
    // Switches off the hint of the nut just placed: count 15 gives 12, count 18 gives 15.
    level::hint(11 + (n - 14), false);
    invoke("Particleplay", kSparkleDelay);
    StepChain chain(*this);
    chain.jump(&nut, hole->lands, kJumpPower, kJumps, kJumpTime).act([this, n, nut = nut.ref()] {
        // Done after the landing, unlike in cells_into_tray, because the landing positions are in
        // the frame of the nuts' holder. It must also come before the holder leaves, or the last
        // nut would go with it.
        if (GameObject* o = nut.get()) level::reparent(*o, object());
        // There is no fifth nut: at 18 the index below would be 4 + 4 = 8, past the last new nut
        // in slot 7.
        if (n == kLastNutCount) return;
        // The next nut and its hole (counts 15-17: Nuts 5-7, colliders 3-5, hints 13-15).
        const int k = n - 14;
        level::set_box_collider(level::slot(Nuts, kFirstNewNut + k, *this, "Nuts"), true);
        level::set_box_collider(level::slot(colliders, kFirstHole + k, *this, "colliders"), true);
        level::hint(12 + k, true);
    });
    // Only the fourth nut adds these moves. The nuts' holder leaves, the screwdriver returns, and
    // then the first hole, closed when its nut was dropped, opens again to take the screwdriver.
    if (n == kLastNutCount)
        chain.move(level::slot(Tools, 4, *this, "Tools"), kNutsHolderAway, kMoveTime)
            .move(level::slot(Tools, 3, *this, "Tools"), kScrewdriverBack, kMoveTime)
            .act([this] {
                level::set_box_collider(level::slot(Tools, 3, *this, "Tools"), true);
                level::set_box_collider(level::slot(colliders, kFirstHole, *this, "colliders"), true);
                level::hint(5, true);
            });
    chain.run();
}

void ovenscene::StopedNutsAnimation() {
    // Finds the nut from the count alone. At 10 the old nut is slot 10 - 9 = 1; at 20 the new nut
    // is slot 4 + (20 - 19) = 5. Counts outside the two ranges are ignored.
    const int n = level::count(*this);
    const bool unscrewing = n >= kFirstUnscrew && n <= kLastUnscrew;
    const bool screwing = n >= kFirstScrewIn && n <= kLastScrewIn;
    if (!unscrewing && !screwing) return;
    // One check per turn.
    if (!level::gate(*this, "oven:turn " + std::to_string(n), n, n)) return;
    invoke("Particleplay", kSparkleDelay);
    level::stop_sound(kScrewSound);
    GameObject* screwdriver = level::slot(Tools, 3, *this, "Tools");
    // The screwdriver's animation, like the nut's in either branch below, is stopped before the
    // next moves start.
    level::set_animator(screwdriver, false);

    if (unscrewing) {
        const int k = n - kFirstUnscrew;
        level::sound("camerascrewfalling");
        GameObject* nut = level::slot(Nuts, k, *this, "Nuts");
        level::set_animator(nut, false);
        const bool last = n == kLastUnscrew;
        StepChain chain(*this);
        // The nut drops while the screwdriver moves back, both over 1.0 second. After the fourth
        // nut the screwdriver goes off the screen instead of to its rest, since the inner box
        // comes next.
        chain.move(nut, kOldNutFalls, kMoveTime)
            .alongside()
            .move(screwdriver, last ? kScrewdriverGoneUnscrewed : kScrewdriverRest, kMoveTime);
        if (last)
            chain.act([this] {
                level::hint(4, true);
                level::set_box_collider(level::slot(InternalParts, 0, *this, "InternalParts"), true);
            });
        else
            chain.act([this, k] {
                // Drag and target open together after the moves: at count 9, k is 0, so Nuts[1]
                // opens and hint 6 shows.
                level::set_box_collider(level::slot(Tools, 3, *this, "Tools"), true);
                level::set_box_collider(level::slot(Nuts, k + 1, *this, "Nuts"), true);
                level::hint(kNextNutHint + k, true);
            });
        chain.run();
        return;
    }

    const int k = n - kFirstScrewIn;
    level::set_animator(level::slot(Nuts, kFirstNewNut + k, *this, "Nuts"), false);
    // The last screw has no following hole. The final effect plays once the screwdriver has left,
    // and the level is completed 1.5 seconds after that.
    if (n == kLastScrewIn) {
        StepChain(*this)
            .move(screwdriver, kScrewdriverGoneScrewed, kMoveTime)
            .act([this] {
                level::effect(1);
                invoke("LevelcompleteActive", kCompleteDelay);
            })
            .run();
        return;
    }
    // The next nut sits in its hole; the screwdriver is dropped onto the hole. A nut re-parented into a hole
    // does not report contacts for it, so the hole's own collider takes the screwdriver.
    StepChain(*this)
        .move(screwdriver, kScrewdriverRest, kMoveTime)
        .act([this, k] {
            level::set_box_collider(level::slot(Tools, 3, *this, "Tools"), true);
            // The hole after the one just screwed: at count 19, k is 0 and collider 3 opens; at
            // 21, k is 2 and collider 5 opens, the last one.
            level::set_box_collider(level::slot(colliders, kFirstHole + 1 + k, *this, "colliders"), true);
            level::hint(kNextNutHint + k, true);
        })
        .run();
}

}  // namespace game
