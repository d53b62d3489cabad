/*
 * Runs the watch level as steps ordered by one shared count. A drop reaches on_trigger_enter,
 * which matches the tags and the current count against drops() and then kSlots. The handler it
 * picks advances the count (the cap's does not), starts a jump on a StepChain, and lets the
 * landing callback open what comes next. The count goes to 2 for the inside view, 3-13 for the
 * tray, 14-24 for the new parts and 25 for the end. The tables and the numbers in the handlers
 * therefore have to change together.
 */
#include "levels/watch/watchscene.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "game/flow/changescene.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

namespace game {

using engine::GameObject;
using engine::Vec2;

// A new part and the slot it fits, and where it lands in the slot.
struct watchscene::SlotRow {
    // Both are tags: part is compared with the dropped object, slot with the object this copy sits
    // on.
    std::string_view part, slot;
    Vec2 lands;
    bool jumps_first;  // jumps in its holder and becomes the slot's child on landing
    // Both ends are included: {13, 23} accepts eleven drops, which bring the count to 14 through
    // 24.
    level::Counts counts;  // the counts (before the drop) at which the slot takes its part
};

namespace {

constexpr std::string_view kSkipIdentifier = "Watch";
// Has to equal the name reflect binds, since the skip is given this string and not the method.
constexpr std::string_view kCompleteOp = "LevelcompleteActive";

// Every jump of this level.
constexpr float kJumpPower = 3.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;

// Four legs of 0.3 s each, so the screen is gone about 1.2 s after the tap.
constexpr std::array<Vec2, 4> kScreenPath{{{-0.11f, 0.53f}, {-0.09f, -0.5f}, {-2.82f, -0.48f}, {50.72f, 0.25f}}};
constexpr float kScreenLegTime = 0.3f;
constexpr float kPanelDelay = 0.2f;
// Reached by the tap, which writes 2, or by a "cells" drop at 1; the first tray drop needs exactly
// this count.
constexpr int kInsideCount = 2;

// The tray and the holder of the new parts use the same place in turn, so one has to leave before
// the other arrives.
constexpr Vec2 kToolIn{4.0f, -3.71f};
constexpr Vec2 kToolAway{42.57f, -3.56f};
constexpr Vec2 kCapIn{4.51f, -1.09f};
constexpr float kCapInTime = 0.5f;

// "cells": a second way into the inside view at 2, the last step at 25.
constexpr int kCellsOrder = 35;
constexpr int kCellsInsideOrder = 36;
// One above kPartsInCount, because the cap between them adds nothing to the count.
constexpr int kLastCount = 25;
constexpr float kCellsEffectDelay = 0.1f;
constexpr float kCompleteDelay = 1.5f;

// The broken parts: counts 3-13, hint v off and v + 1 on, landing in the tray.
constexpr int kFirstTray = 3;
constexpr std::array<Vec2, 11> kTrayLandings{{{3.89f, -3.66f},
                                              {3.09f, -3.36f},
                                              {3.03f, -3.88f},
                                              {3.94f, -3.18f},
                                              {2.29f, -3.38f},
                                              {2.33f, -4.0f},
                                              {4.78f, -3.99f},
                                              {4.7f, -3.37f},
                                              {4.74f, -3.97f},
                                              {5.58f, -3.27f},
                                              {3.27f, -3.73f}}};
// 3 + 11 - 1 = 13. Another landing moves this end and the start of kNewParts, but kFirstNew,
// kPartsInCount and kLastCount are written out and have to be moved by hand.
constexpr int kLastTray = kFirstTray + static_cast<int>(kTrayLandings.size()) - 1;

// The new parts onto shared targets: counts 14-24 land by the count, whichever target was hit; each opens
// the target and part of the next slot (the last opens slot 10 again).
constexpr int kFirstNew = 14;
constexpr std::array<Vec2, 11> kNewLandings{{{-5.3f, 3.8f},
                                             {-2.905f, 3.757f},
                                             {-2.917f, 3.19f},
                                             {-5.3f, 3.316f},
                                             {-2.903f, 2.611f},
                                             {-5.268f, 2.707f},
                                             {-4.003f, 2.037f},
                                             {-5.143f, 4.953f},
                                             {-4.11f, 4.95f},
                                             {-3.079f, 4.95f},
                                             {-4.15f, 3.42f}}};
constexpr int kLastNew = kFirstNew + static_cast<int>(kNewLandings.size()) - 1;
constexpr int kLastSlot = 10;
constexpr int kLastPartOrder = 2;
// Counts before the drop, 13 to 23. Both ways of placing new parts share this range, so the tags
// alone decide between them.
constexpr level::Counts kNewParts{kLastTray, kLastNew - 1};

// The new parts each into its own slot.
constexpr std::array<watchscene::SlotRow, 11> kSlots{{
    {"one", "empty", {0.017f, -0.282f}, false, kNewParts},
    {"two", "empty1", {0.01f, -0.8f}, false, kNewParts},
    {"three", "empty2", {-0.009f, 0.761f}, false, kNewParts},
    {"four", "empty3", {0.01f, 0.27f}, false, kNewParts},
    {"five", "empty4", {-0.01f, 0.09f}, false, kNewParts},
    {"six", "empty5", {0, 0.05f}, false, kNewParts},
    {"seven", "empty6", {0.16f, 0.24f}, false, kNewParts},
    {"eight", "empty7", {0, 0}, false, kNewParts},
    {"nine", "empty8", {0, 0}, false, kNewParts},
    {"ten", "empty9", {0, 0}, false, kNewParts},
    {"eleven", "empty10", {-4.09f, 3.52f}, true, kNewParts},
}};
// Equals kLastNew; check() waits for it and the cap's row in drops() accepts at it.
constexpr int kPartsInCount = 24;

constexpr Vec2 kCapLands{-0.09f, -0.05f};
constexpr Vec2 kFinalPartWaits{4.49f, -1.25f};
constexpr int kCapOrder = 32;
constexpr float kCapEffectDelay = 0.2f;

constexpr float kEffectDelay = 0.7f;

}  // namespace

void watchscene::reflect(engine::Reflector& r) {
    r.field("Parts", Parts);
    r.field("Panels", Panels);
    r.field("BrokenParts", BrokenParts);
    r.field("Tools", Tools);
    r.field("Changeparts", Changeparts);
    r.field("collider", collider);
    // PanelActive, Activityparticle and LevelcompleteActive are also passed to invoke as strings,
    // so renaming one means changing those calls too.
    r.op("BrokenScreen", [this] { BrokenScreen(); });
    r.op("PanelActive", [this] { PanelActive(); });
    r.op("Activityparticle", [this] { Activityparticle(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
    r.op("check", [this] { check(); });
}

void watchscene::start() {
    level::steps(world()).add(*this, "watch", [this](level::StepList& out) {
        const int n = level::count(*this);
        out.drops<watchscene>(drops(), n);
        // The slot rows are not part of drops(), so they are listed separately here, just as
        // on_trigger_enter tries them separately.
        for (const SlotRow& row : kSlots) out.drop<watchscene>(row.part, row.slot, row.counts, n);
        out.tap(level::slot(Parts, 0, *this, "Parts"));
    });
}

void watchscene::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void watchscene::on_disable() { level::unregister_skip(*this, kCompleteOp); }

GameObject* watchscene::part(int i) const { return level::slot(Parts, i, *this, "Parts"); }
GameObject* watchscene::panel(int i) const { return level::slot(Panels, i, *this, "Panels"); }
GameObject* watchscene::broken(int i) const { return level::slot(BrokenParts, i, *this, "BrokenParts"); }
GameObject* watchscene::tool(int i) const { return level::slot(Tools, i, *this, "Tools"); }
GameObject* watchscene::change(int i) const { return level::slot(Changeparts, i, *this, "Changeparts"); }
GameObject* watchscene::target(int i) const { return level::slot(collider, i, *this, "collider"); }

// ---- small operations ----

void watchscene::Activityparticle() {
    level::effect(7);
    level::sound("stars");
}

// Runs 1.5 s after the last part lands, and its name is also registered for the skip, so it must
// not rely on the count being 25.
void watchscene::LevelcompleteActive() {
    // No Next after the last level.
    if (auto* cs = changescene::instance.get()) cs->checklevelEnd();
    level::complete_level(*this);
}

// ---- the tap ----

void watchscene::BrokenScreen() {
    if (level::settings_open()) return;
    level::effect(7);
    level::sound("stars");
    level::sound("camerafrontcover");
    level::hint(0, false);
    GameObject* screen = part(0);
    // Closed before the chain starts, so another tap cannot start a second slide while the screen
    // is still moving.
    level::set_box_collider(screen, false);
    StepChain chain(*this);
    for (Vec2 leg : kScreenPath) chain.move(screen, leg, kScreenLegTime);
    chain
        .act([this] {
            invoke("PanelActive", kPanelDelay);
            // Written as 2, not advanced, since the tap takes the place of the "cells" drop. No
            // tray drop can come early: the first broken part opens only when PanelActive has
            // brought the tray in.
            if (std::int32_t* n = level::count_field(*this)) *n = kInsideCount;
        })
        .run();
}

void watchscene::PanelActive() {
    level::set_active(panel(0), false);
    level::set_active(panel(1), true);
    StepChain(*this)
        .move(tool(0), kToolIn, 1.0f)
        .act([this] {
            level::set_box_collider(broken(0), true);
            // A hint carries the count its drop will produce: 3 for the first broken part, which
            // into_tray switches off at v = 3.
            level::hint(3, true);
        })
        .run();
}

// ---- drops ----

std::span<const level::Drop<watchscene>> watchscene::drops() {
    using level::at_count;
    // Two rows accept at 24 on "cellrepair": the cap, and "cells" for the last step. They differ
    // by part tag, and the cap leaves the count at 24 so that the "cells" row still matches
    // afterwards. The table is static because the returned span only points at it.
    static constexpr std::array<level::Drop<watchscene>, 5> kDrops{{
        {"cells", "cellrepair", &watchscene::cells_dropped, true, &level::consume_as<Itemdrag>, at_count(kInsideCount - 1)},
        {"cells", "cellrepair", &watchscene::cells_dropped, true, &level::consume_as<Itemdrag>, at_count(kLastCount - 1)},
        {"broke", "tray", &watchscene::into_tray, true, &level::consume_as<itemdrag2>, {kFirstTray - 1, kLastTray - 1}},
        {"newbutton", "collider3", &watchscene::new_part_on_target, true, &level::consume_as<Itemdrag>, kNewParts},
        {"capplace", "cellrepair", &watchscene::cap_dropped, true, &level::consume_as<Itemdrag>, at_count(kPartsInCount)},
    }};
    return kDrops;
}

void watchscene::on_trigger_enter(engine::Collider2D& other) {
    // What each step takes, by the count before the drop; a drop no row takes is refused and goes back.
    const int count = level::count(*this);
    if (level::dispatch_drop(*this, drops(), other, count)) return;
    GameObject& part_in = other.object();
    for (const SlotRow& row : kSlots) {
        if (!part_in.compare_tag(row.part) || !object().compare_tag(row.slot) || !row.counts.holds(count)) continue;
        // A matching row ends the search even if the part cannot be consumed; the count then stays
        // as it was.
        if (level::consume_as<Itemdrag>(part_in)) {
            new_part_in_slot(part_in, row);
            level::step_done();
        }
        return;
    }
}

// Serves both "cells" rows, and the count after advancing tells them apart: 1 becomes 2 and opens
// the inside view, 24 becomes 25 and ends the level.
void watchscene::cells_dropped(GameObject& part_in) {
    level::settle(&part_in);
    level::set_sorting_order(&part_in, kCellsOrder);
    level::sound("allfixingitembacksound");
    const int count = level::advance(*this);
    if (count == kInsideCount) {
        level::set_sorting_order(&part_in, kCellsInsideOrder);
        invoke("Activityparticle", kCellsEffectDelay);
        level::hint(2, false);
        StepChain(*this)
            .jump(&part_in, {-0.07f, -0.04f}, kJumpPower, kJumps, kJumpTime)
            .act([this] { invoke("PanelActive", 1.0f); })
            .run();
    } else if (count == kLastCount) {
        invoke("Activityparticle", kCellsEffectDelay);
        level::hint(1, false);
        StepChain(*this)
            .jump(&part_in, {-0.08f, 0.01f}, kJumpPower, kJumps, kJumpTime)
            .act([this] { invoke("LevelcompleteActive", kCompleteDelay); })
            .run();
    }
}

void watchscene::into_tray(GameObject& part_in) {
    level::sound("itemplaceintray");
    invoke("Activityparticle", kEffectDelay);
    const int v = level::advance(*this);
    level::settle(&part_in);
    // Keeps v - kFirstTray within the eleven landings. The count has already moved by now.
    if (v < kFirstTray || v > kLastTray) return;
    level::hint(v, false);
    StepChain chain(*this);
    chain.jump(&part_in, kTrayLandings[static_cast<std::size_t>(v - kFirstTray)], kJumpPower, kJumps, kJumpTime)
        .act([this, p = part_in.ref()] {
            if (GameObject* o = p.get()) level::reparent(*o, object());
        });
    // The next part opens only once this one has landed. For example, v = 3 lands at index 0, then
    // opens broken(1) and shows hint 4; v = 12 opens broken(10), the last.
    if (v < kLastTray) {
        chain.act([this, v] {
            level::set_box_collider(broken(v - 2), true);
            level::hint(v + 1, true);
        });
    } else {
        // The tray leaves and the holder with the new parts comes; every part and target opens.
        chain.move(tool(0), kToolAway, 1.0f).move(tool(1), kToolIn, 1.0f).act([this] {
            // One index serves both lists, so Changeparts and collider have to be paired slot by
            // slot.
            for (std::size_t i = 0; i < Changeparts.size(); ++i) {
                level::set_box_collider(target(static_cast<int>(i)), true);
                level::set_box_collider(change(static_cast<int>(i)), true);
            }
        });
    }
    chain.run();
}

void watchscene::new_part_on_target(GameObject& part_in) {
    invoke("Activityparticle", kEffectDelay);
    level::set_box_collider(&object(), false);
    const int v = level::advance(*this);
    level::settle(&part_in);
    if (v < kFirstNew || v > kLastNew) return;
    // v = 14 gives 1 and v = 23 gives 10; v = 24 would give 11, past the last slot, so it stays at
    // 10.
    const int next = v < kLastNew ? v - kFirstNew + 1 : kLastSlot;
    StepChain chain(*this);
    chain.jump(&part_in, kNewLandings[static_cast<std::size_t>(v - kFirstNew)], kJumpPower, kJumps, kJumpTime)
        .act([this, next, p = part_in.ref()] {
            // The part is held by reference during the jump and looked up again on landing, in
            // case it no longer exists.
            if (GameObject* o = p.get()) level::reparent(*o, object());
            level::set_box_collider(target(next), true);
            level::set_box_collider(change(next), true);
        });
    if (v == kLastNew) {
        chain.act([this] {
            level::set_sorting_order(change(kLastSlot), kLastPartOrder);
            // Nothing is passed to run afterwards, so this way leaves the collider of part(3)
            // alone.
            bring_cap({});
        });
    }
    chain.run();
}

void watchscene::new_part_in_slot(GameObject& part_in, const SlotRow& row) {
    level::sound("allfixingitembacksound");
    invoke("Activityparticle", kEffectDelay);
    level::set_box_collider(&object(), false);
    // The count moves at the drop, not at the landing, so another new part can be accepted while
    // this one is still in the air.
    level::advance(*this);
    level::settle(&part_in);
    auto into_me = [this, p = part_in.ref()] {
        if (GameObject* o = p.get()) level::reparent(*o, object());
    };
    // The parent is set before the jump, so the landing point is relative to the slot; "eleven"
    // keeps its old parent until it lands, hence its much larger coordinates.
    if (!row.jumps_first) into_me();
    StepChain chain(*this);
    chain.jump(&part_in, row.lands, kJumpPower, kJumps, kJumpTime);
    if (row.jumps_first) chain.act(into_me);
    chain.act([this] { check(); }).run();
}

void watchscene::bring_cap(std::function<void()> then) {
    StepChain chain(*this);
    chain.move(tool(1), kToolAway, 1.0f).move(part(4), kCapIn, kCapInTime);
    // An empty function would throw when called, so no step is added for it.
    if (then) chain.act(std::move(then));
    chain.run();
}

void watchscene::check() {
    // Once, when the eleventh part has landed, however quickly the last ones came.
    if (!level::gate(*this, "watch:parts in", level::count(*this), kPartsInCount)) return;
    // The collider opens about 1.5 s later, after the holder has left (1 s) and part(4) has come
    // in (0.5 s).
    bring_cap([this] { level::set_box_collider(part(3), true); });
}

// Does not advance the count: at 25 the "cells" row for the last part would no longer match. The
// cap jumps first, then the last part, which can be dragged about 1 s after the drop.
void watchscene::cap_dropped(GameObject& cap) {
    level::settle(&cap);
    level::sound("allfixingitembacksound");
    level::set_sorting_order(&cap, kCapOrder);
    invoke("Activityparticle", kCapEffectDelay);
    GameObject* last = part(2);
    StepChain(*this)
        .jump(&cap, kCapLands, kJumpPower, kJumps, kJumpTime)
        .jump(last, kFinalPartWaits, kJumpPower, kJumps, kJumpTime)
        // The last part waits out of reach until it is in place beside the watch.
        .act([last = level::keep(last)] { level::set_box_collider(last.get(), true); })
        .run();
}

}  // namespace game
