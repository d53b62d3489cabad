/*
 * Plays a repair level as a fixed sequence kept in order by one shared number, the level count.
 * Taps slide broken parts away and bring new ones in, trigger entries go through the drops()
 * table, and cleaned masks arrive at MasksCheck. A counted drop raises the count, and the new
 * value picks the landing spot, hints and next tool from the tables at the top. Movement runs in
 * StepChains, whose later callbacks open the colliders for the next step. Two sets of fitting
 * rows, ending at count 21 or 23, both lead to the closing piece and then to level completion.
 */
#include "levels/phone/phonescene.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/tween/tween.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// The phone's one stage panel, whose completed masks are steps.
constexpr int kStage = 0;
constexpr std::string_view kSkipIdentifier = "Phone";
// Has to match the op name registered in reflect, because the skip registration refers to the op
// by this string alone.
constexpr std::string_view kCompleteOp = "LevelcompleteActive";

// Every drop lands with the same jump.
constexpr float kJumpPower = 2.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;

// Where things fly off to and come in to (local positions).
constexpr std::array<Vec2, 3> kGlassPath{{{-1.45f, 0.12f}, {-3.25f, 0.15f}, {46.22f, 0.17f}}};
constexpr float kGlassLegTime = 0.5f;
constexpr Vec2 kFirstPartWaits{6.02f, -2.51f};
constexpr Vec2 kBrokenCameraAway{46.22f, 0.17f};
constexpr Vec2 kSecondPartWaits{3.94f, -3.91f};
constexpr Vec2 kCleaningToolAway{33.28f, -2.18f};
constexpr Vec2 kToolIn{4.7f, -3.9f};
constexpr Vec2 kToolAway{38.48f, -2.31f};
constexpr Vec2 kClosingPieceWaits{3.83f, -3.44f};
constexpr Vec2 kClosingPieceLands{-0.14f, 0.1f};
constexpr Vec2 kPartLands{0.01f, -0.02f};

// The two "cells" parts, by the count their drop reaches.
struct CellsArrival {
    int count;
    int effect;
    int hint_off;
    Vec2 lands;
    int panel_off, panel_on;
    int tool;  // the tool that comes in next
    Vec2 tool_at;
    bool rub_hints;  // show the rubbing hint for a while once the tool is in
};
// The rows link up: the first shows panel 2 and the second hides it again for panel 1. Counts 2 to
// 4 in between belong to the masks.
constexpr std::array<CellsArrival, 2> kCellsArrivals{{
    {1, 7, 1, {-0.14f, 0.1f}, 0, 2, 0, {4.85f, -3.87f}, true},
    {5, 8, 4, {-4.53f, -1.71f}, 2, 1, 1, kToolIn, false},
}};
constexpr int kCellsHint = 35;
constexpr int kRubHint = 39;
constexpr int kRubHintFirst = 2;
constexpr float kRubHintTime = 4.0f;

// The masks hand over to the next one as each is cleaned, by the count the cleaning reaches.
struct MaskHandOver {
    int count;
    int done, next;
    int hint_off, hint_on;
};
// At count 2, mask 0 goes off and mask 1 on while hint 35 gives way to 36; count 3 does the same
// for masks 1 and 2. Count 4 has no next mask, so MasksCheck handles it apart.
constexpr std::array<MaskHandOver, 2> kMaskHandOvers{{{2, 0, 1, 35, 36}, {3, 1, 2, 36, 37}}};
constexpr int kLastMaskCount = 4;
constexpr int kLastMaskHint = 37;
constexpr int kBoardHint = 35;  // its box collider is the board the cleaning tool rubs on

// Where the eight broken pieces land in the tray, by count (6 .. 13).
constexpr int kFirstTrayCount = 6;
constexpr std::array<Vec2, 8> kTrayLandings{{{6.13f, -2.74f},
                                             {4.96f, -3.08f},
                                             {4.1f, -3.09f},
                                             {3.1f, -3.06f},
                                             {3.71f, -3.54f},
                                             {3.08f, -3.87f},
                                             {6.13f, -3.84f},
                                             {4.65f, -4.02f}}};
// 6 + 8 - 1 = 13, so adding a landing spot moves this count and also kFirstPartCount, while
// kPartsDoneCount is a fixed number that has to be changed by hand.
constexpr int kLastTrayCount = kFirstTrayCount + static_cast<int>(kTrayLandings.size()) - 1;
constexpr Vec3 kTrayScale{0.6f, 0.6f, 0};
constexpr int kTrayHint = 38;
constexpr int kSlotCount = 9;  // EmptyParts 0-8; slot 9 is the closing piece

constexpr int kFirstPartCount = kLastTrayCount;  // the tray is full: the new parts fit
constexpr Vec3 kFittedScale{1, 1, 0};
constexpr float kFitScaleTime = 1.0f;
// The tray ends at 13 and eight counted parts follow, 13 + 8 = 21. The spare is left out because
// it does not advance the count.
constexpr int kPartsDoneCount = 21;  // eight parts in: the closing piece comes
constexpr int kClosingSlot = 4;      // "empty4" takes the closing piece too

// One part at a time: counts 15 .. 23; the part lands at its own spot, then the next slot opens
// (slot = count - 14) until the last one closes the phone.
constexpr int kFirstSingleCount = 15;
constexpr int kLastSingleCount = 23;
constexpr int kSingleSlotBase = 14;
// Takes the count after the drop: 15 gives (0.01, -0.02), 16 gives (0, 0.01), and later counts
// land at the slot's origin.
constexpr Vec2 single_landing(int count) {
    return count == 15 ? kPartLands : count == 16 ? Vec2{0, 0.01f} : Vec2{0, 0};
}

constexpr int kClosingPieceSlot = 9;
constexpr int kClosingPieceOrder = 32;
constexpr int kClosingPieceFittedOrder = 33;
constexpr Vec3 kClosingPieceScale{1.08f, 1.08f, 1.08f};
constexpr float kClosingPieceTime = 0.5f;
constexpr int kClosingHint = 5;
constexpr float kCompleteDelay = 1.5f;

// Timed from the drop, so the confetti comes about 0.2 s after the 0.5 s jump has landed.
constexpr float kParticlesDelay = 0.7f;

}  // namespace

// The op names are plain strings that invoke, on_mask and kCompleteOp repeat. Renaming one here
// means changing it there too, as the compiler does not compare them.
void phonescene::reflect(engine::Reflector& r) {
    r.field("PhoneScreenRepair", PhoneScreenRepair);
    r.field("Masks", Masks);
    r.field("Tools", Tools);
    r.field("Panels", Panels);
    r.field("EmptyParts", EmptyParts);
    r.field("ChangeParts", ChangeParts);
    r.op("BrokenGlass", [this] { BrokenGlass(); });
    r.op("BrokenCamera", [this] { BrokenCamera(); });
    r.op("MasksCheck", [this] { MasksCheck(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
    r.op("check", [this] { check(); });
    r.op("Particlesplay", [this] { Particlesplay(); });
    r.op("IndicationOff", [this] { IndicationOff(); });
    r.op("indicationofff", [this] { indicationofff(); });
}

void phonescene::start() {
    // Mask completions on the stage panel come back as the MasksCheck op, which reads the count to
    // learn which mask was cleaned.
    level::on_mask(*this, kStage, "MasksCheck");
    // The first level teaches: its next move shows at once.
    level::steps(world()).add(*this, "phone", [this](level::StepList& out) {
        // The count is read inside the callback, not captured at start, so the drops are listed
        // for the step the level has reached when the list is built. Without a count field nothing
        // is listed.
        const std::int32_t* n = level::count_field(*this);
        if (!n) return;
        out.drops<phonescene>(drops(), *n);
        out.tap(level::slot(PhoneScreenRepair, 0, *this, "PhoneScreenRepair"));
        out.tap(level::slot(PhoneScreenRepair, 2, *this, "PhoneScreenRepair"));
        out.rubs(Masks);
    }, true);
}

void phonescene::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void phonescene::on_disable() { level::unregister_skip(*this, kCompleteOp); }

void phonescene::blast(int effect_slot) {
    level::effect(effect_slot);
    level::sound("sharpblast");
}

void phonescene::Particlesplay() {
    level::effect(2);
    level::sound("confetti");
}

void phonescene::IndicationOff() { level::hint(kRubHintFirst, false); }

void phonescene::indicationofff() { level::hint(kRubHint, false); }

// ---- taps ----

void phonescene::BrokenGlass() {
    // A tap under the open settings panel is dropped before any effect, so the same tap still
    // works once the panel is closed.
    if (level::settings_open()) return;
    blast(7);
    level::sound("camerafrontcover");
    level::hint(0, false);
    engine::GameObject* glass = level::slot(PhoneScreenRepair, 0, *this, "PhoneScreenRepair");
    engine::GameObject* part = level::slot(PhoneScreenRepair, 1, *this, "PhoneScreenRepair");
    StepChain chain(*this);
    level::tap_away(chain, glass, kGlassPath, kGlassLegTime);
    // Both new parts carry the same tag: each can be picked up only once it waits on screen for its turn.
    chain.move(part, kFirstPartWaits, 1.0f)
        .act([part = level::keep(part)] {
            // The collider goes on only at the end of the chain, after the glass has left and the
            // 1 s move has brought the part to its waiting place.
            level::set_box_collider(part.get(), true);
            level::hint(1, true);
        })
        .run();
}

void phonescene::BrokenCamera() {
    if (level::settings_open()) return;
    blast(7);
    level::sound("camerafrontcover");
    level::hint(3, false);
    engine::GameObject* camera = level::slot(PhoneScreenRepair, 2, *this, "PhoneScreenRepair");
    // Off at once, before the chain starts, so a second tap during the slide cannot start the
    // sequence again.
    level::set_box_collider(camera, false);
    engine::GameObject* socket = level::slot(PhoneScreenRepair, 4, *this, "PhoneScreenRepair");
    engine::GameObject* part = level::slot(PhoneScreenRepair, 3, *this, "PhoneScreenRepair");
    StepChain(*this)
        .move(camera, kBrokenCameraAway, 0.5f)
        .move(part, kSecondPartWaits, 1.0f)
        .act([socket = level::keep(socket), part = level::keep(part)] {
            // Socket and part open together, once the part is waiting. The drop they allow is the
            // second "cells" row, taken at count 4.
            level::set_box_collider(socket.get(), true);
            level::set_box_collider(part.get(), true);
            level::hint(4, true);
        })
        .run();
}

// ---- drops ----

// What each step takes, by the count before the drop: a drop no row takes at the count it comes in is
// refused and goes back.
std::span<const level::Drop<phonescene>> phonescene::drops() {
    using level::at_count;
    using level::Counts;
    // Counts before the drop, 13 to 20, with both ends included: eight counted drops in any order,
    // the last one raising the count to 21.
    constexpr Counts kParts{kFirstPartCount, kPartsDoneCount - 1};
    // Static because the function returns a span, which only points at the rows. The two "cells"
    // rows share both tags, so the count alone separates them: 0 for the first, 4 for the second.
    // "cap" has two rows because the closing piece may come at 21 or at 23.
    static constexpr std::array<level::Drop<phonescene>, 15> kDrops{{
        {"cells", "cellrepair", &phonescene::cells_dropped, true, nullptr, at_count(kCellsArrivals[0].count - 1)},
        {"cells", "cellrepair", &phonescene::cells_dropped, true, nullptr, at_count(kCellsArrivals[1].count - 1)},
        {"brokebuttons", "tray", &phonescene::piece_into_tray, true, nullptr, {kFirstTrayCount - 1, kLastTrayCount - 1}},
        {"one", "empty", &phonescene::part_fitted, true, nullptr, kParts},
        {"two", "empty1", &phonescene::part_fitted, true, nullptr, kParts},
        {"three", "empty2", &phonescene::part_fitted, true, nullptr, kParts},
        {"four", "empty3", &phonescene::part_fitted, true, nullptr, kParts},
        {"five", "empty4", &phonescene::part_fitted, true, nullptr, kParts},
        {"six", "empty5", &phonescene::part_fitted, true, nullptr, kParts},
        {"seven", "empty6", &phonescene::part_fitted, true, nullptr, kParts},
        {"eight", "empty7", &phonescene::part_fitted, true, nullptr, kParts},
        // The ninth is a spare: it fits while the holder is in, and counts nothing.
        {"nine", "empty8", &phonescene::spare_fitted, true, nullptr, kParts},
        {"broke", "collider1", &phonescene::part_fitted_one_at_a_time, true, nullptr,
         {kFirstSingleCount - 1, kLastSingleCount - 1}},
        {"cap", "empty4", &phonescene::closing_piece_fitted, true, nullptr, at_count(kPartsDoneCount)},
        {"cap", "empty4", &phonescene::closing_piece_fitted, true, nullptr, at_count(kLastSingleCount)},
    }};
    return kDrops;
}

void phonescene::on_trigger_enter(engine::Collider2D& other) {
    // Passes the count as it stands before the drop, which is what the ranges in drops() are
    // written against. With no count field the drop is not dispatched.
    if (const std::int32_t* n = level::count_field(*this)) level::dispatch_drop(*this, drops(), other, *n);
}

void phonescene::cells_dropped(engine::GameObject& part) {
    level::sound("allfixingitembacksound");
    // Raised at the drop and not at the landing, so the arrival row is looked up by the new count:
    // a drop at 0 finds row 1, a drop at 4 finds row 5.
    const int count = level::advance(*this);
    level::hint(kCellsHint, true);

    const CellsArrival* arrival = nullptr;
    for (const CellsArrival& a : kCellsArrivals)
        if (a.count == count) arrival = &a;
    if (!arrival) return;
    const CellsArrival a = *arrival;

    // The part is in for good, and its target is spent: the other part cannot be put there instead.
    level::settle(&part);
    level::set_box_collider(&object(), false);
    blast(a.effect);
    level::hint(a.hint_off, false);
    engine::GameObject* off = level::slot(Panels, a.panel_off, *this, "Panels");
    engine::GameObject* on = level::slot(Panels, a.panel_on, *this, "Panels");
    StepChain chain(*this);
    // The part is not reparented here, so its landing spot is in the space of the parent it
    // already has. The panels swap after the jump, keeping the old one visible until the part is
    // down.
    chain.jump(&part, a.lands, kJumpPower, kJumps, kJumpTime)
        .act([off = off ? off->ref() : engine::Ref<engine::GameObject>(),
              on = on ? on->ref() : engine::Ref<engine::GameObject>()] {
            level::set_active(off.get(), false);
            level::set_active(on.get(), true);
        })
        .move(level::slot(Tools, a.tool, *this, "Tools"), a.tool_at, 1.0f);
    if (a.rub_hints)
        chain.act([this] {
            // Shown only once the tool has arrived. The two invokes then turn off hints 39 and 2
            // together, 4 s later.
            level::hint(kRubHint, true);
            invoke("IndicationOff", kRubHintTime);
            invoke("indicationofff", kRubHintTime);
        });
    chain.run();
}

void phonescene::piece_into_tray(engine::GameObject& piece) {
    level::hint(kTrayHint, false);
    level::sound("itemplaceintray");
    invoke("Particlesplay", kParticlesDelay);
    const int count = level::advance(*this);
    level::settle(&piece);
    // Guards the array index below. The drops() row admits counts 5 to 12, so the new count is 6
    // to 13 and the index 0 to 7; count 9, for example, lands at index 3, (3.1, -3.06).
    if (count < kFirstTrayCount || count > kLastTrayCount) return;

    world().tweens().scale(piece, kTrayScale, 1.0f);
    StepChain chain(*this);
    chain.jump(&piece, kTrayLandings[static_cast<std::size_t>(count - kFirstTrayCount)], kJumpPower, kJumps,
               kJumpTime)
        .act([this, p = piece.ref()] {
            // Reparented after landing, because the landing spots are in the piece's old parent
            // space. From then on the piece moves with the tray. The ref is checked again since
            // this runs half a second after the drop.
            if (auto* o = p.get()) level::reparent(*o, object());
        });
    if (count == kLastTrayCount) {
        // Appended to the last piece's own chain, so the slots open about 2.5 s after that drop:
        // 0.5 s jump, 1 s for tool 1 to leave and 1 s for tool 2 to come in.
        chain.move(level::slot(Tools, 1, *this, "Tools"), kToolAway, 1.0f)
            .move(level::slot(Tools, 2, *this, "Tools"), kToolIn, 1.0f)
            .act([this] {
                for (int s = 0; s < kSlotCount; ++s) level::set_box_collider(level::slot(EmptyParts, s, *this, "EmptyParts"), true);
            });
    }
    chain.run();
}

void phonescene::part_fitted(engine::GameObject& part) {
    level::sound("allfixingitembacksound");
    invoke("Particlesplay", kParticlesDelay);
    // object() is the slot that took the part. Closing it first keeps a second part from entering
    // while this one is still in the air.
    level::set_box_collider(&object(), false);
    level::advance(*this);
    seat(part);
    // seat has already made the part a child of the slot, so kPartLands is measured from the slot.
    // check waits for the landing so that tool 2 does not leave under a part in flight.
    StepChain(*this).jump(&part, kPartLands, kJumpPower, kJumps, kJumpTime).act([this] { check(); }).run();
}

void phonescene::spare_fitted(engine::GameObject& part) {
    level::sound("allfixingitembacksound");
    invoke("Particlesplay", kParticlesDelay);
    // Same as part_fitted but without advance and check. If the spare counted, seven parts and the
    // spare would reach 21 with one slot still empty.
    level::set_box_collider(&object(), false);
    seat(part);
    StepChain(*this).jump(&part, kPartLands, kJumpPower, kJumps, kJumpTime).run();
}

void phonescene::seat(engine::GameObject& part) {
    level::settle(&part);
    // Runs beside the jump and lasts 1 s, so the part is still changing size for half a second
    // after it lands.
    world().tweens().scale(part, kFittedScale, kFitScaleTime);
    level::reparent(part, object());
}

void phonescene::check() {
    // Once, when the eighth part has landed, however quickly the last ones came.
    const std::int32_t* n = level::count_field(*this);
    // The count rises at the drop but this runs at the landing. If the last two parts are dropped
    // within half a second, both landings read 21, and the gate lets one of them through.
    if (!n || !level::gate(*this, "phone:parts in", *n, kPartsDoneCount)) return;
    // part_fitted switched this collider off when part "five" went in; without switching it on
    // again "empty4" could not take the closing piece.
    level::set_box_collider(level::slot(EmptyParts, kClosingSlot, *this, "EmptyParts"), true);
    StepChain(*this).move(level::slot(Tools, 2, *this, "Tools"), kToolAway, 1.0f).act([this] { closing_actions(); }).run();
}

void phonescene::part_fitted_one_at_a_time(engine::GameObject& part) {
    invoke("Particlesplay", kParticlesDelay);
    level::set_box_collider(&object(), false);
    const int count = level::advance(*this);
    // Keeps the slot arithmetic below in range; the drops() row already limits the new count to 15
    // to 23.
    if (count < kFirstSingleCount || count > kLastSingleCount) return;

    seat(part);
    StepChain chain(*this);
    chain.jump(&part, single_landing(count), kJumpPower, kJumps, kJumpTime);
    if (count < kLastSingleCount) {
        // Count 15 opens slot 1 and count 22 opens slot 8. Slot and matching part open together
        // after the landing, so just one further pair becomes available per drop.
        const int slot = count - kSingleSlotBase;
        chain.act([this, slot] {
            level::set_box_collider(level::slot(EmptyParts, slot, *this, "EmptyParts"), true);
            level::set_box_collider(level::slot(ChangeParts, slot, *this, "ChangeParts"), true);
        });
    } else {
        chain.move(level::slot(Tools, 2, *this, "Tools"), kToolAway, 1.0f).act([this] { closing_actions(); });
    }
    chain.run();
}

void phonescene::closing_actions() {
    // Opens again the target whose last drop led here, which its own handler had closed. On the
    // route through check the count is now 21, past the end of kParts, so it takes no further
    // numbered part.
    level::set_box_collider(&object(), true);
    engine::GameObject* piece = level::slot(EmptyParts, kClosingPieceSlot, *this, "EmptyParts");
    level::set_sorting_order(piece, kClosingPieceOrder);
    StepChain(*this).move(piece, kClosingPieceWaits, kClosingPieceTime).run();
    level::hint(kClosingHint, true);
}

// Does not advance the count, which stays at 21 or 23. The piece keeps its parent and is raised
// from sorting order 32 to 33 as it goes in.
void phonescene::closing_piece_fitted(engine::GameObject& piece) {
    level::settle(&piece);
    level::sound("allfixingitembacksound");
    level::set_sorting_order(&piece, kClosingPieceFittedOrder);
    blast(7);
    world().tweens().scale(piece, kClosingPieceScale, kClosingPieceTime);
    StepChain(*this)
        .jump(&piece, kClosingPieceLands, kJumpPower, kJumps, kJumpTime)
        .act([this] {
            level::hint(kClosingHint, false);
            level::effect(1);
            // Starts after the 0.5 s jump, so completion is called about 2 s after the drop.
            invoke("LevelcompleteActive", kCompleteDelay);
        })
        .run();
}

// ---- masks ----

void phonescene::MasksCheck() {
    const std::int32_t* n = level::count_field(*this);
    if (!n) return;
    for (const MaskHandOver& h : kMaskHandOvers) {
        // Compares with the count the cleaning has already reached. Counts that match no row and
        // are not 4 fall through and change nothing.
        if (h.count != *n) continue;
        level::set_mask(level::slot(Masks, h.done, *this, "Masks"), false);
        level::set_mask(level::slot(Masks, h.next, *this, "Masks"), true);
        level::hint(h.hint_off, false);
        level::hint(h.hint_on, true);
        return;
    }
    if (*n != kLastMaskCount) return;
    level::hint(kLastMaskHint, false);
    // With the last mask clean the rubbing board is switched off at once, while the tool is still
    // sliding away.
    level::set_box_collider(level::hint_object(kBoardHint), false);
    engine::GameObject* tool = level::slot(Tools, 0, *this, "Tools");
    engine::GameObject* camera = level::slot(PhoneScreenRepair, 2, *this, "PhoneScreenRepair");
    StepChain(*this)
        .move(tool, kCleaningToolAway, 1.0f)
        .act([tool = tool ? tool->ref() : engine::Ref<engine::GameObject>(),
              camera = camera ? camera->ref() : engine::Ref<engine::GameObject>()] {
            // The tool is hidden only after it has slid out, and the camera can be tapped only
            // from then on, which keeps BrokenCamera from starting before the cleaning is over.
            level::set_active(tool.get(), false);
            level::set_box_collider(camera.get(), true);
            level::hint(3, true);
        })
        .run();
}

// ---- the end ----

void phonescene::LevelcompleteActive() { level::complete_level(*this); }

}  // namespace game
