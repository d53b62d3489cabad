/*
 * Drives the last stage with the level's own step count, while its masks go on a separate count. A
 * drop is matched against takes(), and its handler raises the count and starts the movement. Turns
 * and placements then ask for CheckToolRotation, which reads the count again and prepares the next
 * step. Counts 1 to 4 are screws out, 5 and 6 old cells, 7 and 8 new cells, 9 to 12 closing screws
 * placed and 13 to 16 tightened. The cover and the lid raise nothing, so named gates mark them as
 * done.
 */
#include "levels/calculator/calculatorscene.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/rows.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {

// The last stage's steps are the level's step count; its masks go on the count the second stage began.
constexpr std::string_view kMasksCount = "masks";
constexpr int kMaskStage = 2;
constexpr std::string_view kSkipIdentifier = "Calculator";
// Must equal the op name in reflect(), and is given to both the registering and the unregistering
// of the skip.
constexpr std::string_view kCompleteOp = "Levelcompleetactive";

enum Tool : int { kScrewdriver = 0, kSecondScrewdriver = 1, kCleaningTool = 2 };
// Indexes into items; the scene's list has to be filled in this order.
enum Item : int {
    kLid = 0,
    kCover = 1,
    kOldCell = 2,
    kOtherOldCell = 3,
    kTray = 4,
    kCellHolder = 5,
    kNewCell = 6,
    kOtherNewCell = 7,
    kScrewHolder = 8,
    kCompartment = 9
};

// Shared by the cleaning tool and both screwdrivers, which come here in turn.
constexpr Vec2 kToolRest{-3.71f, 0.2f};
constexpr float kMoveTime = 1.0f;
constexpr float kCleanHintTime = 3.0f;
constexpr int kCleanHint = 27;

// Masks 0-3 of this stage are counts 5-8: the four of the stage before came first.
constexpr int kFirstMaskCount = 5;
constexpr int kLastMaskCount = 8;
constexpr int kMasksDoneEffect = 2;
constexpr Vec2 kCleaningToolGone{22.58f, -2.66f};

// The same four hints serve twice, for taking the screws out and for tightening the closing ones.
constexpr int kTurnHint = 14;  // hints 14-17 mark the four screw places
constexpr double kCheckLeeway = 0.1;  // a check falls due within a frame of its time
constexpr float kCheckAfterPlace = 1.0f;
constexpr float kJumpTime = 0.5f;
constexpr int kJumps = 1;
constexpr float kSettlePower = 2.0f;
constexpr Vec3 kSettledScale{1, 1, 1};

constexpr Vec2 kScrewGone{-0.2f, -8.15f};
constexpr float kScrewFallTime = 2.0f;
constexpr Vec2 kScrewdriverGone{-19.93f, -0.39f};
constexpr int kCoverHint = 18;

constexpr Vec2 kCoverPlace{-3.11f, 0.1f};
constexpr Vec2 kCoverGone{-16.0f, 0.1f};  // off the left edge, with the second screwdriver
// First the tray for the old cells stops here, then the holder with the new ones.
constexpr Vec2 kTrayIn{4.23f, -0.64f};
constexpr int kTrayHint = 19;

constexpr float kCellTurn = -90;
constexpr float kCellTurnTime = 0.5f;
constexpr Vec2 kTrayGone{24.85f, -1.08f};
constexpr int kNewCellsHint = 20;
constexpr Vec2 kCellHolderGone{24.9f, -1.01f};
constexpr float kCellHolderGoneTime = 0.5f;
constexpr int kLidHint = 21;

constexpr Vec2 kLidLands{0.09f, 0.17f};
constexpr int kLidOrder = 32;
constexpr Vec2 kScrewHolderIn{5.37f, -0.59f};
constexpr int kClosingScrewsHint = 22;
constexpr int kClosingScrewOrder = 33;
constexpr Vec2 kScrewHolderGone{24.9f, -1.04f};
constexpr Vec2 kSecondScrewdriverIn{-3.34f, -0.26f};
constexpr int kSecondScrewdriverOrder = 10;
constexpr int kTighteningOrder = 34;
constexpr Vec2 kSecondScrewdriverGone{-19.69f, -0.61f};
constexpr int kFinalEffect = 1;
constexpr float kCompleteDelay = 1.0f;

// The two old cells, by the count their drop reaches.
struct OldCell {
    int count;
    Vec2 lands;
};
// The place follows from the order of the drops, not from the cell: whichever comes out first gets
// the row for count 5.
constexpr std::array<OldCell, 2> kOldCells{{{5, {4.23f, -0.13f}}, {6, {4.28f, -0.83f}}}};

// The new cells: each has its own place, fitted in either order.
struct NewCell {
    std::string_view tag;
    Vec2 lands;
};
constexpr std::array<NewCell, 2> kNewCells{{{"cells", {0.54f, 0.1f}}, {"cells1", {-0.34f, 0.08f}}}};
constexpr int kFirstNewCellCount = 7;
// The count stays at 8 from the second new cell until the first closing screw, so the lid's step
// happens at this value too.
constexpr int kNewCellsInCount = 8;

// The closing screws placed, by count (9 .. 12).
struct Placement {
    int count;
    int hint_off, hint_on;  // -1: none
    Vec2 lands;
    int next;  // closing screw whose collider comes on; -1 after the last
};
// The third screw reaches count 11: hint 24 off, hint 25 on, and closenuts[3] can be picked up
// next.
constexpr std::array<Placement, 4> kPlacements{{
    {9, 22, 23, {-0.722f, 1.574f}, 1},
    {10, 23, 24, {0.927f, 1.577f}, 2},
    {11, 24, 25, {-0.685f, -1.249f}, 3},
    {12, 25, -1, {0.93f, -1.249f}, -1},
}};

}  // namespace

// A screw turn, by count: the hint it ends, where the screwdriver lands, and whether the sound comes again.
struct calculatorscene::Turn {
    // row_for looks rows up by this count, which is the value after the drop has been counted.
    int count;
    int hint_off;
    Vec2 lands;
    float power;
    bool again;
};

namespace {
constexpr std::array<calculatorscene::Turn, 4> kUnscrews{{
    {1, 14, {-0.703f, 3.073f}, 1, true},
    {2, 15, {0.97f, 3.07f}, 1, true},
    {3, 16, {-0.66f, 0.243f}, 1, false},
    {4, 17, {0.963f, 0.246f}, 1, true},
}};
constexpr std::array<calculatorscene::Turn, 4> kTightens{{
    {13, 14, {-0.732f, 3.193f}, 2, true},
    {14, 15, {0.92f, 3.188f}, 2, true},
    {15, 16, {-0.699f, 0.381f}, 2, true},
    {16, 17, {0.92f, 0.37f}, 2, true},
}};
// Subtracted from the count to get the closing screw's index: 13 gives 0, 16 gives 3.
constexpr int kFirstTightenCount = 13;
constexpr int kLastTightenCount = 16;

}  // namespace

// The ops are reached by name from on_mask, invoke, turn_screw and the skip, so a changed string
// breaks the call at the other end.
void calculatorscene::reflect(engine::Reflector& r) {
    r.field("tools", tools);
    r.field("nuts", nuts);
    r.field("items", items);
    r.field("closenuts", closenuts);
    r.field("Masks", Masks);
    r.field("colliders", colliders);
    r.field("activity", activity);
    r.op("CheckMaskColliders", [this] { CheckMaskColliders(); });
    r.op("CheckToolRotation", [this] { CheckToolRotation(); });
    r.op("soundplay", [this] { soundplay(); });
    r.op("cleanindicationtextoff", [this] { cleanindicationtextoff(); });
    r.op("Levelcompleetactive", [this] { Levelcompleetactive(); });
}

void calculatorscene::sparkle() const {
    if (auto* p = activity.get())
        p->play();
    else
        engine::Log::missing("calculatorscene on " + object().path() + ": activity is missing");
}

// Registered while enabled and taken back in on_disable, so the skip doesn't outlast this
// component's active time.
void calculatorscene::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void calculatorscene::on_disable() { level::unregister_skip(*this, kCompleteOp); }

void calculatorscene::cleanindicationtextoff() { level::hint(kCleanHint, false); }

void calculatorscene::soundplay() { level::sound("calculatorscrewopen"); }

void calculatorscene::Levelcompleetactive() { level::complete_level(*this); }

// ---- masks ----

void calculatorscene::CheckMaskColliders() {
    // Count 6 means the second mask of this stage is clean: done is 1, so mask and area 1 go off
    // and 2 come on. Count 8 gives done = 3, the last, and the screwdriver takes over from the
    // cleaning tool.
    const int n = level::count(*this, kMasksCount);
    // Counts 1 to 4 belong to the masks of the stage before and would give a negative slot here.
    if (n < kFirstMaskCount || n > kLastMaskCount) return;
    const int done = n - kFirstMaskCount;
    if (n < kLastMaskCount) {
        level::set_mask(level::slot(Masks, done, *this, "Masks"), false);
        level::set_mask(level::slot(Masks, done + 1, *this, "Masks"), true);
        level::set_active(level::slot(colliders, done, *this, "colliders"), false);
        level::set_active(level::slot(colliders, done + 1, *this, "colliders"), true);
        return;
    }
    level::set_active(level::slot(colliders, done, *this, "colliders"), false);
    level::effect(kMasksDoneEffect);
    level::sound("confetti");
    level::set_mask(level::slot(Masks, done, *this, "Masks"), false);
    engine::GameObject* cleaner = level::slot(tools, kCleaningTool, *this, "tools");
    // The cleaning tool has to be gone before the screwdriver comes to the same resting place; the
    // first screw's hint waits for the screwdriver.
    StepChain(*this)
        .move(cleaner, kCleaningToolGone, kMoveTime)
        .act([cleaner = level::keep(cleaner)] { level::set_active(cleaner.get(), false); })
        .move(level::slot(tools, kScrewdriver, *this, "tools"), kToolRest, kMoveTime)
        .act([] { level::hint(kTurnHint, true); })
        .run();
}

// ---- drops ----

namespace {

// Names of things that happen once but leave the count as it is. They separate steps that share a
// count: the cover and the first old cell at 4, the lid and the first closing screw at 8.
constexpr std::string_view kCoverOff = "calculator:cover off";
constexpr std::string_view kLidOn = "calculator:lid on";
constexpr std::string_view kClosingScrewsLoose = "calculator:closing screws loose";
constexpr std::string_view kCellsIn = "calculator:new cells in";
constexpr std::string_view kLidChecked = "calculator:lid checked";

}  // namespace

// The table behind both the published steps and the drops. A row joins the two tags and the
// handler with the counts at which it holds, the object that must be dropped and, for the old
// screws, the copy that may take it. Some rows add a gate that lets them happen once, or a gate
// that must have fired before.
std::span<const calculatorscene::Take> calculatorscene::takes() {
    using C = calculatorscene;
    using level::at_count;
    // Every row takes only a held Itemdrag and logs "in" as it does.
    constexpr auto in = [](Take t) {
        // Filled in here so that all the rows take the same kind of tool and write the same log
        // line.
        t.take = &level::consume_as<Itemdrag>;
        t.log = "in";
        return t;
    };
    // Where order doesn't matter, two rows share a range: either old cell at 4 or 5, either new
    // cell at 6 or 7. Where it does, as with the screws, each row has one count. The array is
    // static because the returned span points into it.
    static constexpr std::array<Take, 18> kTakes{{
        // The screws out in slot order, each by its own copy.
        in({"tool1", "nut1", &C::unscrew, at_count(0), {&C::tools, kScrewdriver}, {&C::nuts, 0}}),
        in({"tool1", "nut1", &C::unscrew, at_count(1), {&C::tools, kScrewdriver}, {&C::nuts, 1}}),
        in({"tool1", "nut1", &C::unscrew, at_count(2), {&C::tools, kScrewdriver}, {&C::nuts, 2}}),
        in({"tool1", "nut1", &C::unscrew, at_count(3), {&C::tools, kScrewdriver}, {&C::nuts, 3}}),
        // The cover aside, once; the lid is the other "cap" and goes on the compartment later.
        in({"cap", "capplace", &C::cover_off, at_count(4), {&C::items, kCover}, {}, kCoverOff}),
        in({"cells", "tray", &C::old_cell_out, {4, 5}, {&C::items, kOldCell}}),
        in({"cells", "tray", &C::old_cell_out, {4, 5}, {&C::items, kOtherOldCell}}),
        in({"cells", "cellrepair", &C::new_cell_in, {6, 7}, {&C::items, kNewCell}}),
        in({"cells1", "cellrepair", &C::new_cell_in, {6, 7}, {&C::items, kOtherNewCell}}),
        // The lid only over both new cells, once.
        in({"cap", "cellrepair", &C::lid_on, at_count(8), {&C::items, kLid}, {}, kLidOn}),
        // The closing screws once their holder has set them loose, in slot order.
        in({"closenuts", "cellrepair", &C::closing_screw_in, at_count(8), {&C::closenuts, 0}, {}, {}, kClosingScrewsLoose}),
        in({"closenuts", "cellrepair", &C::closing_screw_in, at_count(9), {&C::closenuts, 1}, {}, {}, kClosingScrewsLoose}),
        in({"closenuts", "cellrepair", &C::closing_screw_in, at_count(10), {&C::closenuts, 2}, {}, {}, kClosingScrewsLoose}),
        in({"closenuts", "cellrepair", &C::closing_screw_in, at_count(11), {&C::closenuts, 3}, {}, {}, kClosingScrewsLoose}),
        in({"tool2", "cellrepair", &C::tighten, at_count(12), {&C::tools, kSecondScrewdriver}}),
        in({"tool2", "cellrepair", &C::tighten, at_count(13), {&C::tools, kSecondScrewdriver}}),
        in({"tool2", "cellrepair", &C::tighten, at_count(14), {&C::tools, kSecondScrewdriver}}),
        in({"tool2", "cellrepair", &C::tighten, at_count(15), {&C::tools, kSecondScrewdriver}}),
    }};
    return kTakes;
}

void calculatorscene::start() {
    level::on_mask(*this, kMaskStage, "CheckMaskColliders");
    // Built afresh from the current count when asked for, from the same rows that on_trigger_enter
    // uses.
    level::steps(world()).add(*this, "calculator", [this](level::StepList& out) {
        const int n = level::count(*this);
        level::publish_part_drops(out, *this, takes(), n);
        out.rubs(Masks);
    });
    StepChain(*this)
        .move(level::slot(tools, kCleaningTool, *this, "tools"), kToolRest, kMoveTime)
        .act([this] {
            // The rubbing area waits for the tool, and the cleaning hint goes off three seconds
            // after that.
            level::set_active(level::slot(colliders, 0, *this, "colliders"), true);
            invoke("cleanindicationtextoff", kCleanHintTime);
        })
        .run();
}

void calculatorscene::on_trigger_enter(engine::Collider2D& other) {
    level::dispatch_part_drop(*this, takes(), other, level::count(*this));
}

// Shared by loosening and tightening. It sends the tool to the screw, notes when the turn will be
// over, and has turn_screw call CheckToolRotation at the end.
void calculatorscene::turn(engine::GameObject& tool, engine::GameObject* screw, const Turn& t) {
    level::hint(t.hint_off, false);
    world().tweens().jump_local(tool, {t.lands.x, t.lands.y, 0}, t.power, kJumps, kJumpTime);
    // CheckToolRotation compares the clock with this time. It is kept on this copy, the same one
    // that turn_screw is told to call back.
    turn_due_ = world().clock().time() + level::kScrewTurnTime;
    level::turn_screw(*this, &tool, screw, "CheckToolRotation", t.again ? "soundplay" : "");
}

// Runs on the copy of the screw that was hit, so object() is the screw to turn. The count before
// the drop has already chosen the right copy in takes().
void calculatorscene::unscrew(engine::GameObject& tool) {
    const int count = level::advance(*this);
    if (const Turn* t = level::row_for(kUnscrews, count)) turn(tool, &object(), *t);
}

// All four tightenings land on the compartment's copy, so the screw comes from the count instead
// of from object(): count 14 turns closenuts[1].
void calculatorscene::tighten(engine::GameObject& tool) {
    level::set_sorting_order(&tool, kTighteningOrder);
    const int count = level::advance(*this);
    if (const Turn* t = level::row_for(kTightens, count))
        turn(tool, level::slot(closenuts, count - kFirstTightenCount, *this, "closenuts"), *t);
}

// The one check behind turns, new cells, the lid and the closing screws; the count tells which it
// was. At counts without a branch, such as 9 to 12, it does no more than end the screw sound and
// play the stars.
void calculatorscene::CheckToolRotation() {
    level::stop_sound("calculatorscrewopen");
    level::sound("stars");
    const int count = level::count(*this);
    // A turn is checked once, by the check its own turn scheduled: an earlier one (the check after the
    // second screwdriver comes in, with the screwdriver dropped at once) finds it still turning.
    const bool turned = world().clock().time() + kCheckLeeway >= turn_due_;
    // A gate name per count, such as "calculator:turn 3", so each turn passes once and doesn't
    // close the gate for the next.
    const std::string turn_gate = "calculator:turn " + std::to_string(count);
    if (level::row_for(kUnscrews, count)) {
        // The time is tested first on purpose. For a turn due at 10.0, a check at 9.95 passes with
        // the leeway; one at 9.5 fails without touching the gate, which stays open for the turn's
        // own check.
        if (turned && level::gate(*this, turn_gate, count, count)) unscrewed(count);
    } else if (count == kNewCellsInCount) {
        // Once for both new cells, however close together they went in; and once more after the lid, as
        // the lid's own check does.
        if (level::gate(*this, kCellsIn, count, kNewCellsInCount) ||
            (level::gate_fired(*this, kLidOn) && level::gate(*this, kLidChecked, 1, 1)))
            lid_ready();
    } else if (level::row_for(kTightens, count)) {
        // Reached after the second screwdriver's arrival check too, if the tool was dropped within
        // that second; the time test then turns it away.
        if (turned && level::gate(*this, turn_gate, count, count)) tightened(count);
    }
}

// After count 2, nuts[1] falls, nuts[2] can be turned and hint 16 shows. After count 4 there is no
// next screw: the screwdriver leaves for good and the cover becomes the next thing to move.
void calculatorscene::unscrewed(int count) {
    const bool last = count == static_cast<int>(kUnscrews.size());
    engine::GameObject* driver = level::slot(tools, kScrewdriver, *this, "tools");
    engine::GameObject* screw = level::slot(nuts, count - 1, *this, "nuts");
    level::set_animator(driver, false);
    level::set_animator(screw, false);
    // Two chains, so the screw's two-second fall and the tool's one-second return run side by
    // side.
    StepChain(*this).move(screw, kScrewGone, kScrewFallTime).run();
    StepChain(*this).move(driver, last ? kScrewdriverGone : kToolRest, kMoveTime).run();
    // Off after the last screw, so the leaving screwdriver can't be picked up again.
    level::set_box_collider(driver, !last);
    if (last) {
        level::set_box_collider(level::slot(items, kLid, *this, "items"), true);
        level::set_box_collider(level::slot(items, kCover, *this, "items"), true);
    } else {
        level::set_box_collider(level::slot(nuts, count, *this, "nuts"), true);
    }
    sparkle();
    // count is the index of the next screw, so its hint is 14 + count; after the fourth the
    // cover's hint comes instead.
    level::hint(last ? kCoverHint : kTurnHint + count, true);
}

// k is the index of the screw just tightened. The first three send the tool back to rest for
// another turn; the fourth clears the mat and ends the level.
void calculatorscene::tightened(int count) {
    const int k = count - kFirstTightenCount;
    engine::GameObject* driver = level::slot(tools, kSecondScrewdriver, *this, "tools");
    level::set_animator(driver, false);
    level::set_animator(level::slot(closenuts, k, *this, "closenuts"), false);
    if (count < kLastTightenCount) {
        StepChain(*this).move(driver, kToolRest, kMoveTime).run();
        level::set_box_collider(driver, true);
        sparkle();
        // With the first count at 13, count + 1 is the hint of this screw and count + 2 that of
        // the next: after count 14, hint 15 goes off and 16 comes on.
        level::hint(count + 1, false);
        level::hint(count + 2, true);
        return;
    }
    // The old cover has lain beside the calculator since it came off: it goes with the last tool, so the
    // finished back is all that is left on the mat.
    StepChain(*this).move(level::slot(items, kCover, *this, "items"), kCoverGone, kMoveTime).run();
    // The end waits for the screwdriver to leave; the level is completed one second after the
    // final effect.
    StepChain(*this)
        .move(driver, kSecondScrewdriverGone, kMoveTime)
        .act([this, k, driver = level::keep(driver)] {
            level::set_box_collider(driver.get(), true);
            sparkle();
            level::hint(kTurnHint + k, false);
            level::effect(kFinalEffect);
            invoke("Levelcompleetactive", kCompleteDelay);
        })
        .run();
}

// Doesn't raise the count, which stays at 4; the gate in its row is what stops the cover from
// being taken twice.
void calculatorscene::cover_off(engine::GameObject& cover) {
    level::settle(&cover);
    level::sound("calculatorcellboxopen");
    level::hint(kCoverHint, false);
    StepChain(*this)
        .jump(&cover, kCoverPlace, kSettlePower, kJumps, kJumpTime)
        .act([this] {
            // The old cells' rows already hold at count 4, so it is these colliders that keep the
            // cells in place until the cover is off.
            level::set_box_collider(level::slot(items, kOldCell, *this, "items"), true);
            level::set_box_collider(level::slot(items, kOtherOldCell, *this, "items"), true);
            // Started as a chain of its own, so the sparkle and the hint don't wait for the tray
            // to arrive.
            StepChain(*this).move(level::slot(items, kTray, *this, "items"), kTrayIn, kMoveTime).run();
            sparkle();
            level::hint(kTrayHint, true);
        })
        .run();
}

// Runs on the tray's copy. The first cell just lands; the second sends the tray away and brings
// the holder with the new cells.
void calculatorscene::old_cell_out(engine::GameObject& cell) {
    level::settle(&cell);
    level::sound("calculatorcellout");
    const int count = level::advance(*this);
    const OldCell* row = level::row_for(kOldCells, count);
    // Leaves when the count is neither 5 nor 6, so row can be used from here on.
    if (!row) return;
    const bool last = count == kOldCells.back().count;
    if (last) level::hint(kTrayHint, false);
    StepChain chain(*this);
    chain.jump(&cell, row->lands, kSettlePower, kJumps, kJumpTime).alongside().rotate(&cell, kCellTurn, kCellTurnTime);
    if (!last) {
        chain.run();
        sparkle();
        level::sound("stars");
        return;
    }
    chain
        .act([this] {
            // Both cells are hung on the tray, this copy's object, before it moves, so that they
            // leave with it.
            for (int s : {kOldCell, kOtherOldCell})
                if (engine::GameObject* c = level::slot(items, s, *this, "items")) level::reparent(*c, object());
        })
        .move(level::slot(items, kTray, *this, "items"), kTrayGone, kMoveTime)
        .move(level::slot(items, kCellHolder, *this, "items"), kTrayIn, kMoveTime)
        .act([this] {
            // Taken off the holder once it has stopped, so the new cells no longer move with it
            // when it leaves.
            for (int s : {kNewCell, kOtherNewCell})
                if (engine::GameObject* c = level::slot(items, s, *this, "items")) level::detach(*c);
            sparkle();
            level::sound("stars");
            // The compartment becomes a drop target only now, with the new cells in reach.
            level::set_box_collider(level::slot(items, kCompartment, *this, "items"), true);
            level::hint(kNewCellsHint, true);
        })
        .run();
}

// Hop and scaling run together for half a second, in the object's local space. This is the member
// for landing a part; level::settle is a different function, called earlier in the handlers.
void calculatorscene::settle(engine::GameObject& o, Vec2 to) {
    world().tweens().jump_local(o, {to.x, to.y, 0}, kSettlePower, kJumps, kJumpTime);
    world().tweens().scale(o, kSettledScale, kJumpTime);
}

// Takes the cells in either order: the count says how many are in, while the tag says where this
// one goes.
void calculatorscene::new_cell_in(engine::GameObject& cell) {
    level::settle(&cell);
    level::sound("calculatorcellfixing");
    const int count = level::advance(*this);
    if (count < kFirstNewCellCount || count > kNewCellsInCount) return;
    for (const NewCell& c : kNewCells)
        if (cell.compare_tag(c.tag)) settle(cell, c.lands);
    sparkle();
    // Asked for after each cell. If the second follows within a second, both checks find count 8,
    // and the gate on the cells lets one of them through; if it is slower, the first check finds 7
    // and prepares nothing.
    invoke("CheckToolRotation", kCheckAfterPlace);
}

// Runs once when both new cells are in and once more after the lid is placed, so what it does must
// hold up when repeated.
void calculatorscene::lid_ready() {
    level::hint(kNewCellsHint, false);
    StepChain(*this).move(level::slot(items, kCellHolder, *this, "items"), kCellHolderGone, kCellHolderGoneTime).run();
    // After the lid is on, this runs a second time with the lid's collider already taken off.
    if (engine::GameObject* lid = level::slot(items, kLid, *this, "items"))
        if (auto* c = lid->get_component<engine::BoxCollider2D>()) c->set_enabled(true);
    sparkle();
    level::hint(kLidHint, true);
}

// Leaves the count at 8. The closing screws are held back by a gate of their own until their
// holder has arrived.
void calculatorscene::lid_on(engine::GameObject& lid) {
    // Fixed for good: the check at count 8 that follows switches its collider on again.
    level::settle(&lid);
    level::sound("calculatorcellboxopen");
    // The hint's picture is switched off, not just the hint, because lid_ready asks for this same
    // hint again a second later.
    level::set_sprite_renderer(level::hint_object(kLidHint), false);
    world().tweens().jump_local(lid, {kLidLands.x, kLidLands.y, 0}, kSettlePower, kJumps, kJumpTime);
    level::set_sorting_order(&lid, kLidOrder);
    StepChain(*this)
        .move(level::slot(items, kScrewHolder, *this, "items"), kScrewHolderIn, kMoveTime)
        .act([this] {
            engine::GameObject* fixed = level::slot(items, kLid, *this, "items");
            // The follow-up check and this step fall due at about the same time. If the check
            // comes first, the collider it switched on is removed here; if it comes second, it
            // finds no collider. Either way the lid stays put.
            level::set_box_collider(fixed, false);
            if (fixed)
                for (Itemdrag* d : fixed->get_components<Itemdrag>()) d->set_enabled(false);
            level::remove_component<Itemdrag>(fixed);
            level::remove_component<engine::BoxCollider2D>(fixed);
            // The screws are freed from their holder after it has stopped, so they stay when it
            // leaves.
            for (const auto& s : closenuts)
                if (engine::GameObject* screw = s.get()) level::detach(*screw);
            // Given 1 against 1, the gate fires at once. It serves as a mark that the
            // closing-screw rows in takes() wait for.
            level::gate(*this, kClosingScrewsLoose, 1, 1);
            sparkle();
            level::sound("confetti");
            level::hint(kClosingScrewsHint, true);
        })
        .run();
    invoke("CheckToolRotation", kCheckAfterPlace);
}

// Runs on the compartment's copy. The new count picks the row in kPlacements, which gives the
// place, the hints and the next screw to free.
void calculatorscene::closing_screw_in(engine::GameObject& screw) {
    level::settle(&screw);
    level::sound("screwplace");
    level::set_sorting_order(&screw, kClosingScrewOrder);
    const int count = level::advance(*this);
    const Placement* p = level::row_for(kPlacements, count);
    if (!p) return;
    level::hint(p->hint_off, false);
    // The fourth row holds -1, since no further screw is to be placed.
    if (p->hint_on >= 0) level::hint(p->hint_on, true);
    settle(screw, p->lands);
    if (p->next >= 0) {
        level::set_box_collider(level::slot(closenuts, p->next, *this, "closenuts"), true);
        sparkle();
        // At counts 9 to 11 this check has no branch to take, so it adds the stars and nothing
        // else.
        invoke("CheckToolRotation", kCheckAfterPlace);
        return;
    }
    engine::GameObject* driver = level::slot(tools, kSecondScrewdriver, *this, "tools");
    // After the fourth screw the empty holder leaves first, then the second screwdriver comes in
    // and can be picked up once it has arrived.
    StepChain(*this)
        .move(level::slot(items, kScrewHolder, *this, "items"), kScrewHolderGone, kMoveTime)
        .move(driver, kSecondScrewdriverIn, kMoveTime)
        .act([this, driver = level::keep(driver)] {
            level::set_box_collider(driver.get(), true);
            level::set_sorting_order(driver.get(), kSecondScrewdriverOrder);
            sparkle();
            level::hint(kTurnHint, true);
            // Normally finds count 12 and plays the stars. If the screwdriver is used at once, it
            // finds 13 with the turn still running, which is why turn_due_ is compared.
            invoke("CheckToolRotation", kCheckAfterPlace);
        })
        .run();
}

}  // namespace game
