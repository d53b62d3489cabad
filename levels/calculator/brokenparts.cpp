/*
 * Takes the stage through two rounds of drops that share one count. While the count is 0 to 4, a
 * part dropped on the tray raises it and the end of its hop frees the next part. The fifth sends
 * the tray off with the old parts and lets it return with the new ones. From then on the count
 * stays at 5, and the order is kept by colliders instead: each fitting switches on one further
 * part and one further target, as kFittings says, until the row marked last changes the panels.
 */
#include "levels/calculator/brokenparts.h"

#include <array>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// The calculator's count of broken parts in the first tray; stages by the calculator's numbering.
constexpr std::string_view kTrayCount = "tray";
constexpr int kStagePanel = 0;
constexpr int kNextStagePanel = 1;
// The tray's index in items, and also the number of broken parts before it, which is how the loops
// in tray_away use it.
constexpr int kTraySlot = 5;

// Where the tray stops both times, on its first entry and when it returns with the new parts.
constexpr Vec2 kTrayAt{3.87f, -3.87f};
constexpr float kTrayInTime = 1.0f;
constexpr Vec2 kTrayGone{37.4f, -2.97f};
constexpr float kTrayGoneTime = 0.5f;
constexpr float kTrayInDelay = 1.0f;
constexpr Vec2 kTrayDone{27.53f, -3.68f};
constexpr float kTrayDoneTime = 1.0f;

// Every landing is one low hop.
constexpr float kJumpPower = 1.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;

// A broken part in the tray, by the count its drop reaches (1 .. 5).
struct TrayLanding {
    int hint_off, hint_on;  // -1: none
    int order;
    Vec3 scale;
    Vec2 lands;
};
// Row count - 1 belongs to the drop that reaches count. The third drop uses row 2: hint 2 off,
// hint 3 on, order 13, landing at (3.86, -3.92). The fifth has no further hint and is shrunk to
// three quarters.
constexpr std::array<TrayLanding, 5> kTrayLandings{{
    {0, 1, 11, {1, 1, 0}, {3.89f, -2.79f}},
    {1, 2, 12, {1, 1, 0}, {2.54f, -2.92f}},
    {2, 3, 13, {1, 1, 0}, {3.86f, -3.92f}},
    {3, 4, 14, {1, 1, 0}, {5.28f, -3.45f}},
    {4, -1, 14, {0.75f, 0.75f, 0}, {3.96f, -3.23f}},
}};
constexpr float kTrayScaleTime = 0.5f;

// A new part fitted onto a target: where it lands, and which part and target come next.
struct Fitting {
    // The target's tag selects the row. next_part and next_target are indexes into NewParts and
    // colliders, not numbers taken from the tags.
    std::string_view target;
    Vec2 lands;
    bool confetti;
    int next_part, next_target;
    bool last;
};
// Read from the top, the rows are the order of play: part 4 on "collider1" frees part 3 and target
// 1, then part 2 and target 4, part 1 and target 2, part 0 and target 3. The last row has nothing
// left to free and names part 0 and target 3 again.
constexpr std::array<Fitting, 5> kFittings{{
    {"collider1", {1.19f, -0.72f}, false, 3, 1, false},
    {"collider2", {-3.19f, -1.57f}, true, 2, 4, false},
    {"collider5", {0.91f, 2.06f}, true, 1, 2, false},
    {"collider3", {-3.48f, 2.09f}, true, 0, 3, false},
    {"collider4", {-2.17f, 2.069f}, true, 0, 3, true},
}};
constexpr int kFirstNewPart = 4;
constexpr Vec3 kFittedScale{1, 1, 1};
constexpr float kFitScaleTime = 1.0f;
constexpr int kFittedOrder = 2;

constexpr int kStageDoneHint = 5;
constexpr float kStageDoneHintTime = 4.0f;

}  // namespace

// TrayIn and Offindication are called by these names through invoke, so the strings here and there
// must stay equal.
void brokenparts::reflect(engine::Reflector& r) {
    r.field("items", items);
    r.field("activity", activity);
    r.field("NewParts", NewParts);
    r.field("colliders", colliders);
    r.op("TrayIn", [this] { TrayIn(); });
    r.op("Offindication", [this] { Offindication(); });
}

engine::GameObject* brokenparts::item(int slot) const { return level::slot(items, slot, *this, "items"); }

// Plays the particles where they stand; unlike the key stage, nothing moves them to the part
// first.
void brokenparts::sparkle() const {
    if (auto* p = activity.get())
        p->play();
    else
        engine::Log::missing("brokenparts on " + object().path() + ": activity is missing");
}

void brokenparts::start() {
    StepChain(*this).move(item(kTraySlot), kTrayAt, kTrayInTime).run();
    // The count is read inside the function, so the published steps follow the stage as it goes
    // on.
    level::steps(world()).add(*this, "calculator parts", [this](level::StepList& out) {
        out.drops<brokenparts>(drops(), level::count(*this, kTrayCount));
    });
}

// The tray row covers counts 0 to 4. The five fitting rows all sit at count 5, because a fitting
// doesn't raise the count; which of them can happen depends on the colliders that are on.
std::span<const level::Drop<brokenparts>> brokenparts::drops() {
    constexpr level::Counts kIntoTray{0, static_cast<int>(kTrayLandings.size()) - 1};
    constexpr level::Counts kFitting = level::at_count(static_cast<int>(kTrayLandings.size()));
    static constexpr std::array<level::Drop<brokenparts>, 6> kDrops{{
        {"broke", "tray", &brokenparts::into_tray, false, nullptr, kIntoTray},
        {"broke", "collider1", &brokenparts::fitted, false, nullptr, kFitting},
        {"broke", "collider2", &brokenparts::fitted, false, nullptr, kFitting},
        {"broke", "collider3", &brokenparts::fitted, false, nullptr, kFitting},
        {"broke", "collider4", &brokenparts::fitted, false, nullptr, kFitting},
        {"broke", "collider5", &brokenparts::fitted, false, nullptr, kFitting},
    }};
    return kDrops;
}

// The same table feeds the published steps, so a drop and its hint can't drift apart.
void brokenparts::on_trigger_enter(engine::Collider2D& other) {
    // By brokecount before the drop: five broken parts into the tray, then the fittings, which count nothing.
    level::dispatch_drop(*this, drops(), other, level::count(*this, kTrayCount));
}

// Runs on the tray's copy. The part is taken first, then counted, and the new count picks its row
// in kTrayLandings.
void brokenparts::into_tray(engine::GameObject& part) {
    engine::Log::info("in");
    // Broken parts must carry an itemdrag2 and new ones an Itemdrag. Both kinds have the tag
    // "broke", so the tool type is what tells them apart here.
    if (!level::consume_as<itemdrag2>(part)) return;
    level::settle(&part);
    level::sound("itemplaceintray");
    const int count = level::advance(*this, kTrayCount);
    // Keeps count - 1 inside the five rows.
    if (count < 1 || count > static_cast<int>(kTrayLandings.size())) return;
    const TrayLanding& row = kTrayLandings[static_cast<std::size_t>(count - 1)];

    level::hint(row.hint_off, false);
    // The fifth row holds -1 here, which is not a hint number. hint_off is a real hint in all five
    // rows and needs no test.
    if (row.hint_on >= 0) level::hint(row.hint_on, true);
    level::set_sorting_order(&part, row.order);
    StepChain chain(*this);
    // Shrinking and hopping both last half a second, so the part has its tray size as it lands.
    chain.scale(&part, row.scale, kTrayScaleTime).alongside().jump(&part, row.lands, kJumpPower, kJumps, kJumpTime);
    if (count < static_cast<int>(kTrayLandings.size())) {
        chain.act([this, count] {
            // The count is the index of the next part: after the second drop, items[2], the third
            // part, can be pulled.
            level::set_box_collider(item(count), true);
            sparkle();
            level::sound("confetti");
        });
    } else {
        chain.act([this] { tray_away(); });
    }
    chain.run();
}

void brokenparts::tray_away() {
    engine::GameObject& tray = object();
    // The five parts are made children of the tray so that they leave with it.
    for (int s = 0; s < kTraySlot; ++s)
        if (engine::GameObject* part = item(s)) level::reparent(*part, tray);
    level::set_box_collider(item(kTraySlot), false);
    sparkle();
    level::sound("confetti");
    StepChain(*this)
        .move(&tray, kTrayGone, kTrayGoneTime)
        .act([this] {
            // Out of view, the old parts are handed to the panel, so they stay behind when the
            // tray comes back.
            if (engine::GameObject* panel = level::stage_panel(*this, kStagePanel))
                for (int s = 0; s < kTraySlot; ++s)
                    if (engine::GameObject* part = item(s)) level::reparent(*part, *panel);
            for (const auto& p : NewParts) {
                level::set_active(p.get(), true);
                invoke("TrayIn", kTrayInDelay);
            }
        })
        .run();
}

// The tray's second entry. The new parts pass to the panel once it has stopped, so a later move of
// the tray leaves them where they are. Part 4 and target 0 then open the round of fittings.
void brokenparts::TrayIn() {
    StepChain(*this)
        .move(item(kTraySlot), kTrayAt, kTrayInTime)
        .act([this] {
            if (engine::GameObject* panel = level::stage_panel(*this, kStagePanel))
                for (const auto& p : NewParts)
                    if (engine::GameObject* part = p.get()) level::reparent(*part, *panel);
            level::set_box_collider(level::slot(NewParts, kFirstNewPart, *this, "NewParts"), true);
            level::set_active(level::slot(colliders, 0, *this, "colliders"), true);
        })
        .run();
}

// Runs on the copy of the target that was hit and finds its row by that object's own tag. The part
// itself is not compared with the row; the order rests on one new part being freed at a time.
void brokenparts::fitted(engine::GameObject& part) {
    engine::Log::info("in");
    if (!level::consume_as<Itemdrag>(part)) return;
    // Fitted for good: the last fitting switches the collider of the part it fitted on again.
    level::settle(&part);
    const Fitting* row = nullptr;
    for (const Fitting& f : kFittings)
        if (object().compare_tag(f.target)) row = &f;
    // A copy on an object without one of the five target tags, such as the tray, stops here.
    if (!row) return;
    // Copied so that the step after the hop holds its own row.
    const Fitting f = *row;

    level::sound("allfixingitembacksound");
    level::set_sorting_order(&part, kFittedOrder);
    StepChain(*this)
        .scale(&part, kFittedScale, kFitScaleTime)
        .alongside()
        .jump(&part, f.lands, kJumpPower, kJumps, kJumpTime)
        .act([this, f] {
            // The used target goes off before the next part and target come on, so it takes no
            // second part.
            level::set_box_collider(&object(), false);
            sparkle();
            if (f.confetti) level::sound("confetti");
            level::set_box_collider(level::slot(NewParts, f.next_part, *this, "NewParts"), true);
            level::set_active(level::slot(colliders, f.next_target, *this, "colliders"), true);
            if (f.last) stage_done();
        })
        .run();
}

// The panels change after the tray has gone, and the closing hint stays up for four seconds.
void brokenparts::stage_done() {
    StepChain(*this)
        .move(item(kTraySlot), kTrayDone, kTrayDoneTime)
        .act([this] {
            level::set_active(level::stage_panel(*this, kStagePanel), false);
            level::set_active(level::stage_panel(*this, kNextStagePanel), true);
            level::hint(kStageDoneHint, true);
            invoke("Offindication", kStageDoneHintTime);
        })
        .run();
}

void brokenparts::Offindication() { level::hint(kStageDoneHint, false); }

}  // namespace game
