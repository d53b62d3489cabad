/*
 * Runs a two-stage repair level: parts go out and in on the first panel, then the second is
 * washed, rubbed and refitted with buttons. A drop reaches on_trigger_enter, which matches it
 * against one table and calls a handler; that plays the landing as a StepChain and advances a
 * named count, which picks what opens next. Named gates let a hand-over through once even when
 * several landings ask for it. Colliders are switched on by the step before they are needed, so
 * removing a step can leave the next piece closed.
 */
#include "levels/console/GameCansole.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr std::string_view kSkipIdentifier = "GameConsole";
// Has to equal the name given to r.op in reflect(): both the skip registration and the delayed
// call after the last button find the method by this string.
constexpr std::string_view kCompleteOp = "LevelcompleteActive";
constexpr std::string_view kDropLog = "BrokenButton";

constexpr float kJumpPower = 1.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;
// Stands for "no following part" in kTrayDrops and for "not in the list" in button_dropped, since
// 0 is a real slot in both.
constexpr int kNone = -1;

// Tools slots.
constexpr int kCleaningTool = 1, kShower = 2, kBasket = 3, kButtonHolder = 4, kTray = 6, kPartsHolder = 7;
// Stage panels by the level's numbering.
constexpr int kStageOne = 0, kStageTwo = 1;

// Shared by the shower and the cleaning tool, so end_washing sends the first away before it brings
// the second.
constexpr Vec2 kToolIn{5.75f, -0.09f};
constexpr std::array<Vec2, 3> kCoverPath{{{1.42f, 0.32f}, {-1.41f, 0.36f}, {31.86f, -0.11f}}};
constexpr float kCoverLegTime = 0.5f;
// The tray and later the parts holder both stop here; the tray has to be gone before the holder
// comes.
constexpr Vec2 kTrayIn{0.1f, -3.73f};
constexpr Vec2 kTrayAway{33.08f, -2.46f};
constexpr Vec2 kPartsHolderAway{31.86f, -0.11f};
constexpr float kPartsHolderAwayTime = 1.5f;
constexpr Vec2 kShowerAway{27.34f, -1.03f};
constexpr Vec2 kCleaningToolAway{24.18f, 1.54f};
// The basket and the button holder use this same spot in turn, and both leave to kBasketAway.
constexpr Vec2 kBasketIn{-0.05f, -3.6f};
constexpr Vec2 kBasketAway{23.64f, -3.45f};
constexpr float kToolTime = 1.0f;

// Stage 1: the four broken parts into the tray, by the count each reaches. The next one opens when the
// previous has landed; the fourth sends the tray off.
struct TrayDrop {
    int count;
    Vec2 lands;
    int next;  // Brokenparts slot and hint shown once landed
};
// part_into_tray reads row count - 1, so the rows must stay in count order. At count 2 the part
// lands at (0.16, -4.0), then Brokenparts slot 2 opens with hint 3.
constexpr std::array<TrayDrop, 4> kTrayDrops{{
    {1, {-1.45f, -3.65f}, 1},
    {2, {0.16f, -4.0f}, 2},
    {3, {-0.39f, -3.22f}, 3},
    {4, {0.68f, -3.19f}, kNone},
}};
constexpr int kLastTrayCount = 4;
constexpr int kStageOneParts = 4;

// Where the new parts land in their holder's frame: free fitting by tag, or one at a time by count.
struct Fitting {
    std::string_view part, place;
    Vec2 lands;
};
// Read in two ways: part_fitted searches by tag, part_into_tray indexes by count - 5. Reordering
// the rows leaves the first unharmed but sends the second to wrong places.
constexpr std::array<Fitting, 4> kFittings{{
    {"one", "empty", {1.441f, 6.009f}},
    {"two", "empty1", {-0.1f, 4.17f}},
    {"three", "empty2", {0.36f, 6.1f}},
    {"four", "empty3", {-0.67f, 6.11f}},
}};
constexpr int kFirstSingleCount = 5;  // counts 5-8 under the one-at-a-time rule
constexpr int kStageOneDone = 8;

constexpr float kShowerStep = 0.2f;
constexpr float kShowerFade = 0.5f;
constexpr float kDryTime = 1.0f;  // the water on the face drying off once the dirt is rubbed away

// Stage 2: each cleaned area hands over to the next.
struct MaskHandOver {
    int count;
    // Slots in Masks: the first is switched off, the second on.
    int done, next;
    int hint_off, hint_on;
    bool hide_overlay;
};
// At count 1 mask 0 goes off, mask 1 comes on and hint 35 gives way to 36. Count 3 has no row,
// because MaskCheck finishes the cleaning itself.
constexpr std::array<MaskHandOver, 2> kMaskHandOvers{{{1, 0, 1, 35, 36, false}, {2, 1, 2, 36, 37, true}}};
constexpr int kLastMaskCount = 3;
constexpr int kLastMaskHint = 37;
// First of a run of five, 6 to 10: with n broken buttons landed, hint 6 + n is shown.
constexpr int kButtonsHint = 6;

constexpr float kParticlesDelay = 0.7f;
// Counted from a button's landing, so a second button may land before the check reads the count.
constexpr float kCheckDelay = 0.1f;
constexpr float kCompleteDelay = 1.0f;
constexpr int kBrokenButtons = 5;
constexpr int kAllButtons = 10;

// What each drop step takes, by its count before the drop: the four broken parts into the tray, then the
// four new parts (fitted freely, or one at a time into the tray's places), then the ten buttons.
constexpr level::Counts kIntoTray{0, kLastTrayCount - 1};
// The bounds are counts before the drop, so 4 to 7 here become 5 to 8 once part_into_tray has
// advanced the count.
constexpr level::Counts kNewParts{kLastTrayCount, kStageOneDone - 1};
constexpr level::Counts kButtonDrops{0, kAllButtons - 1};

// Each gate needs a name of its own, as a gate that has fired stays closed under that name;
// gate_fired also reads the washed and masks gates from other steps.
constexpr std::string_view kPartsFittedGate = "console:parts fitted";
constexpr std::string_view kWashedGate = "console:washed";
constexpr std::string_view kMasksDoneGate = "console:masks done";
constexpr std::string_view kButtonsOutGate = "console:broken buttons out";
constexpr std::string_view kButtonsInGate = "console:new buttons in";

// The level's counts: inner parts (out, then in), buttons (out, then in) and cleaned masks.
constexpr std::string_view kParts = "parts";
constexpr std::string_view kButtons = "buttons";
// Only read here, in MaskCheck; the drop handlers advance the other two counts themselves.
constexpr std::string_view kMasks = "masks";

}  // namespace

// The field strings bind the scene's data and the op strings are what on_mask, invoke and the skip
// registration call by, so renaming a method must leave its string alone or change every caller.
void GameCansole::reflect(engine::Reflector& r) {
    r.field("Parts", Parts);
    r.field("Tools", Tools);
    r.field("Brokenparts", Brokenparts);
    r.field("Brokenlast", Brokenlast);
    r.field("LastColliders", LastColliders);
    r.field("Masks", Masks);
    r.field("sprites", sprites);
    r.field("BrokeButtons", BrokeButtons);
    r.field("positions", positions);
    r.field("colliders", colliders);
    r.field("waterparticle", waterparticle);
    r.op("Part1Out", [this] { Part1Out(); });
    r.op("MaskCheck", [this] { MaskCheck(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
    r.op("checkcount", [this] { checkcount(); });
    r.op("particleplay", [this] { particleplay(); });
    r.op("BrokeButtonsInBaskitCheck", [this] { BrokeButtonsInBaskitCheck(); });
}

void GameCansole::start() {
    level::on_mask(*this, kStageTwo, "MaskCheck");
    StepChain(*this).move(level::slot(Tools, kShower, *this, "Tools"), kToolIn, kToolTime).run();
    // The step list is built from the same drops() table that on_trigger_enter dispatches with, so
    // the listed steps and the accepted drops cannot drift apart.
    level::steps(world()).add(*this, "console", [this](level::StepList& out) {
        out.drops<GameCansole>(drops(), level::count(*this, kParts));
        // Buttons are measured by their own count, matching the choice made in on_trigger_enter.
        out.count_for("brokebuttons", level::count(*this, kButtons));
        // Any place takes a button; it goes to its own spot.
        out.narrow("tray", {}, [this](const engine::GameObject& part, const engine::GameObject& target) {
            if (!part.compare_tag("brokebuttons")) return true;
            for (std::size_t i = 0; i < BrokeButtons.size() && i < positions.size(); ++i)
                if (BrokeButtons[i].get() == &part) {
                    const engine::GameObject* spot = positions[i].get();
                    // Accepts the target if it is the spot itself or any ancestor of it, so a spot
                    // nested inside a holder matches the holder. An empty spot skips the loop and
                    // is refused.
                    for (const engine::GameObject* o = spot; o; o = o->parent())
                        if (o == &target) return true;
                    return false;
                }
            // A button missing from BrokeButtons has no spot to compare with and is left
            // unrestricted.
            return true;
        });
        out.tap(level::slot(Parts, 0, *this, "Parts"));
        out.rubs(Masks);
    });
}

void GameCansole::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void GameCansole::on_disable() { level::unregister_skip(*this, kCompleteOp); }

void GameCansole::blast(int effect_slot) {
    level::effect(effect_slot);
    level::sound("sharpblast");
}

void GameCansole::particleplay() { blast(6); }

// Puts the pieces under parent at once, then starts one chain per slot, each moving the same mover
// to the same point. The callback runs while the chain is being built, so only the steps it adds
// wait for the move. Those steps happen once per slot: four slots mean four runs, so they must
// bear repetition.
void GameCansole::carry_off(const std::vector<engine::Ref<engine::GameObject>>& field, int slots,
                            engine::GameObject* parent, engine::GameObject* mover, Vec2 to,
                            const std::function<void(StepChain&, int)>& then) {
    for (int i = 0; i < slots; ++i) {
        // Done before the chain starts so that pieces put under the mover ride along with it. An
        // empty slot is skipped here but still gets its chain.
        if (engine::GameObject* o = level::slot(field, i, *this, "carried slot"); o && parent) level::reparent(*o, *parent);
        StepChain chain(*this);
        chain.move(mover, to, kToolTime);
        then(chain, i);
        chain.run();
    }
}

// ---- stage 1 ----

void GameCansole::Part1Out() {
    // Leaves before anything changes, so the cover can be tapped again once the panel is closed.
    if (level::settings_open()) return;
    blast(4);
    level::hint(0, false);
    engine::GameObject* cover = level::slot(Parts, 0, *this, "Parts");
    level::sound("camerafrontcover");
    StepChain chain(*this);
    level::tap_away(chain, cover, kCoverPath, kCoverLegTime);
    engine::GameObject* first = level::slot(Brokenparts, 0, *this, "Brokenparts");
    // The first broken part opens only after the tray has arrived, so there is somewhere to drop
    // it.
    chain.move(level::slot(Tools, kTray, *this, "Tools"), kTrayIn, kToolTime)
        .act([first = level::keep(first)] {
            level::set_box_collider(first.get(), true);
            level::hint(1, true);
        })
        .run();
}

std::span<const level::Drop<GameCansole>> GameCansole::drops() {
    // Static, because the returned span points into it after the call. The two cap rows share a
    // handler but cover counts 0-3 and 4-7; between them the new parts may go to the tray one at a
    // time or to their own places by tag. The shower row carries no count range.
    static constexpr std::array<level::Drop<GameCansole>, 8> kDrops{{
        {"cap", "tray", &GameCansole::part_into_tray, true, nullptr, kIntoTray},
        {"cap", "tray", &GameCansole::part_into_tray, true, nullptr, kNewParts},
        {"one", "empty", &GameCansole::part_fitted, true, nullptr, kNewParts},
        {"two", "empty1", &GameCansole::part_fitted, true, nullptr, kNewParts},
        {"three", "empty2", &GameCansole::part_fitted, true, nullptr, kNewParts},
        {"four", "empty3", &GameCansole::part_fitted, true, nullptr, kNewParts},
        {"watershower", "watersprite", &GameCansole::shower_contact, false},
        {"brokebuttons", "tray", &GameCansole::button_dropped, true, nullptr, kButtonDrops},
    }};
    return kDrops;
}

void GameCansole::on_trigger_enter(engine::Collider2D& other) {
    // The buttons' count moves on when each lands; the stage 1 rows read the parts' count.
    const bool button = other.object().compare_tag("brokebuttons");
    // The parts' count stays at 8 once stage 1 is done; judged by it, the buttons' 0-9 row would
    // still be open after the tenth button.
    level::dispatch_drop(*this, drops(), other, level::count(*this, button ? kButtons : kParts));
}

void GameCansole::part_into_tray(engine::GameObject& part) {
    level::settle(&part);
    engine::Log::info(std::string(kDropLog));
    level::sound("itemplaceintray");
    // Advanced at the drop, not at the landing, so the next drop is already judged by the new
    // count while this part is in the air.
    const int count = level::advance(*this, kParts);
    blast(4);

    StepChain chain(*this);
    if (count >= 1 && count <= kLastTrayCount) {
        const TrayDrop& d = kTrayDrops[static_cast<std::size_t>(count - 1)];
        // Hint numbers follow the count: hint 1 belongs to the first part and goes when the count
        // becomes 1.
        level::hint(count, false);
        chain.jump(&part, d.lands, kJumpPower, kJumps, kJumpTime);
        if (d.next != kNone) {
            engine::GameObject* next = level::slot(Brokenparts, d.next, *this, "Brokenparts");
            chain.act([next = level::keep(next), hint = d.next + 1] {
                level::set_box_collider(next.get(), true);
                level::hint(hint, true);
            });
        } else {
            chain.act([this] {
                engine::GameObject* tray = level::slot(Tools, kTray, *this, "Tools");
                // Runs after the fourth part has landed, so all four lie in the tray when it
                // leaves.
                carry_off(Brokenparts, kStageOneParts, tray, tray, kTrayAway, [this](StepChain& c, int i) {
                    engine::GameObject* fresh = level::slot(Brokenlast, i, *this, "Brokenlast");
                    c.move(level::slot(Tools, kPartsHolder, *this, "Tools"), kTrayIn, kToolTime)
                        .act([this, fresh = level::keep(fresh)] {
                            // Each of the four chains switches on all the places but only its own
                            // new part; repeating the places changes nothing.
                            for (int s = 0; s < static_cast<int>(LastColliders.size()); ++s)
                                level::set_box_collider(level::slot(LastColliders, s, *this, "LastColliders"), true);
                            level::set_box_collider(fresh.get(), true);
                        });
                });
            });
        }
    } else if (count >= kFirstSingleCount && count <= kStageOneDone) {
        // One at a time: each new part lands on its place, then the next place and part open; the last
        // ends the stage once the holder has left.
        const int k = count - kFirstSingleCount;
        // Count 6 gives k = 1, so the part lands at (-0.1, 4.17) and slot 2 opens next.
        chain.jump(&part, kFittings[static_cast<std::size_t>(k)].lands, kJumpPower, kJumps, kJumpTime);
        if (count < kStageOneDone) {
            // The part and the target are held as references and checked when the step runs, since
            // either may be gone by the landing.
            chain.act([this, p = part.ref(), target = object().ref(), next = k + 1] {
                level::set_box_collider(level::slot(LastColliders, next, *this, "LastColliders"), true);
                if (auto* o = p.get(); o && target) level::reparent(*o, *target);
                level::set_box_collider(level::slot(Brokenlast, next, *this, "Brokenlast"), true);
            });
        } else {
            chain.act([p = part.ref(), target = object().ref()] {
                     if (auto* o = p.get(); o && target) level::reparent(*o, *target);
                 })
                .move(level::slot(Tools, kPartsHolder, *this, "Tools"), kPartsHolderAway, kPartsHolderAwayTime)
                .act([this] {
                    level::hint(35, true);
                    to_stage_two();
                });
        }
    }
    // A count outside 1 to 8 adds no steps, and the empty chain does nothing.
    chain.run();
}

// Parts may come in any order here, so the landing point is found by tag instead of count. The
// count moves at the drop, but the end of the stage is tested only after the jump.
void GameCansole::part_fitted(engine::GameObject& part) {
    level::settle(&part);
    engine::Log::info(std::string(kDropLog));
    level::sound("allfixingitembacksound");
    level::advance(*this, kParts);
    blast(4);
    Vec2 lands{};
    for (const Fitting& f : kFittings)
        if (part.compare_tag(f.part)) lands = f.lands;
    StepChain(*this)
        .jump(&part, lands, kJumpPower, kJumps, kJumpTime)
        .act([this, p = part.ref()] {
            // If the part is gone by now it is not attached, yet the check below still runs so the
            // stage can end.
            if (auto* o = p.get()) level::reparent(*o, object());
            checkcount();
        })
        .run();
}

void GameCansole::checkcount() {
    // Two parts fitted within one landing both find the count at 8: the stage ends once.
    if (!level::gate(*this, kPartsFittedGate, level::count(*this, kParts), kStageOneDone)) return;
    StepChain(*this)
        .move(level::slot(Tools, kPartsHolder, *this, "Tools"), kPartsHolderAway, kPartsHolderAwayTime)
        .act([this] { to_stage_two(); })
        .run();
}

// Both ways of fitting the new parts end here. Hint 5 is the one the first shower contact takes
// off.
void GameCansole::to_stage_two() {
    level::set_active(level::stage_panel(*this, kStageOne), false);
    level::set_active(level::stage_panel(*this, kStageTwo), true);
    level::hint(5, true);
}

// ---- stage 2 ----

void GameCansole::shower_contact(engine::GameObject&) {
    if (auto* water = waterparticle.get()) water->play();
    level::sound("water");
    level::hint(5, false);
    // Starts from the alpha shown now, not from the previous target: a contact while an earlier
    // fade is at 0.5 aims for 0.7, so quick contacts gain less than a full step each.
    const float target = level::alpha(&object()) + kShowerStep;
    level::fade(object(), target, kShowerFade);
    // Tests the target, so the washing ends as the last fade starts, not half a second later.
    if (target >= 1.0f) end_washing();
}

void GameCansole::end_washing() {
    // The count and the limit are both 1, which makes this a plain once-only latch: shower_contact
    // and MaskCheck may both ask for the end.
    if (!level::gate(*this, kWashedGate, 1, 1)) return;
    level::hint(5, false);
    // Switches off the collider of the object this component sits on, so the method has to be
    // called on the face's own component, as MaskCheck does.
    level::set_box_collider(&object(), false);
    engine::GameObject* shower = level::slot(Tools, kShower, *this, "Tools");
    engine::GameObject* cleaner = level::slot(Tools, kCleaningTool, *this, "Tools");
    // The gate for the masks is read after the shower has left, not when the chain is built,
    // because the rubbing may finish during that second.
    StepChain(*this)
        .move(shower, kShowerAway, kToolTime)
        .act([shower = level::keep(shower)] { level::set_active(shower.get(), false); })
        .act([this, cleaner = level::keep(cleaner)] {
            // The brush comes only while there is dirt left for it.
            if (!level::gate_fired(*this, kMasksDoneGate))
                StepChain(*this).move(cleaner.get(), kToolIn, kToolTime).run();
        })
        .run();
}

void GameCansole::MaskCheck() {
    const int n = level::count(*this, kMasks);
    for (const MaskHandOver& h : kMaskHandOvers) {
        if (h.count != n) continue;
        // The old mask goes off before the new one comes on, which keeps one area live at a time.
        level::set_mask(level::slot(Masks, h.done, *this, "Masks"), false);
        level::set_mask(level::slot(Masks, h.next, *this, "Masks"), true);
        level::hint(h.hint_off, false);
        level::hint(h.hint_on, true);
        if (h.hide_overlay) level::set_active(sprites.get(), false);
        return;
    }
    if (!level::gate(*this, kMasksDoneGate, n, kLastMaskCount)) return;
    // A finger may have rubbed the dirt off before the washing ended: the washed face, whose collider
    // lies over the buttons, is finished now so that they can be picked up.
    // The brush has wiped the face as well: the water on it dries off (after it has come in fully, when
    // the rubbing beat the washing).
    for (GameCansole* copy : world().find_components<GameCansole>(true)) {
        // The component sits on several kinds of object, and only the one tagged as the washed
        // face has water to dry.
        if (!copy->object().compare_tag("watersprite")) continue;
        StepChain dry(*copy);
        if (!level::gate_fired(*this, kWashedGate)) {
            // With the washing unfinished the face first fades in for 0.5 s and then out for 1 s.
            // The masks gate has already fired by now, so end_washing will not bring the brush.
            dry.fade(&copy->object(), 1.0f, kShowerFade);
            copy->end_washing();
        }
        dry.fade(&copy->object(), 0.0f, kDryTime).run();
    }
    level::hint(kLastMaskHint, false);
    level::set_alpha(sprites.get(), 0);
    engine::GameObject* cleaner = level::slot(Tools, kCleaningTool, *this, "Tools");
    // The buttons open about 2 s after the last mask: one for the brush to leave, one for the
    // basket to come in.
    StepChain(*this)
        .move(cleaner, kCleaningToolAway, kToolTime)
        .act([cleaner = level::keep(cleaner)] { level::set_active(cleaner.get(), false); })
        .move(level::slot(Tools, kBasket, *this, "Tools"), kBasketIn, kToolTime)
        .act([this] {
            for (int i = 0; i < static_cast<int>(BrokeButtons.size()); ++i)
                level::set_box_collider(level::slot(BrokeButtons, i, *this, "BrokeButtons"), true);
            level::hint(kButtonsHint, true);
        })
        .run();
}

// Unlike the stage 1 parts, a button is counted when it lands, and each landing opens the next
// slot in the list.
void GameCansole::button_dropped(engine::GameObject& button) {
    level::settle(&button);
    engine::Log::info(std::string(kDropLog));
    // Timed from the drop: the button lands at 0.5 s, its count is checked at 0.6 s and the burst
    // plays at 0.7 s.
    invoke("particleplay", kParticlesDelay);
    int slot = kNone;
    for (std::size_t i = 0; i < BrokeButtons.size(); ++i)
        if (BrokeButtons[i].get() == &button) slot = static_cast<int>(i);
    // A button that is not in the list is neither moved nor counted.
    if (slot == kNone) return;
    engine::GameObject* to = level::slot(positions, slot, *this, "positions");
    if (!to) return;
    const bool last = slot + 1 >= static_cast<int>(BrokeButtons.size());
    engine::GameObject* next = last ? nullptr : level::slot(BrokeButtons, slot + 1, *this, "BrokeButtons");
    StepChain(*this)
        .move_world(&button, to->position(), kJumpTime)
        .act([this, b = button.ref(), next = level::keep(next)] {
            level::advance(*this, kButtons);
            invoke("BrokeButtonsInBaskitCheck", kCheckDelay);
            // Keeps the sideways speed and sets the upward one, so the button hops after its
            // landing and can still be moving when the check runs.
            if (auto* o = b.get())
                if (auto* body = o->get_component<engine::Rigidbody2D>())
                    body->set_velocity({body->velocity().x, jumpForce});
            level::set_box_collider(next.get(), true);
        })
        .run();
}

void GameCansole::BrokeButtonsInBaskitCheck() {
    const int n = level::count(*this, kButtons);
    // With n = 2, hints 6 and 7 go off and hint 8 comes on.
    if (n >= 1 && n < kBrokenButtons) {
        // Two buttons landing within the check's delay skip a count: every earlier hint goes.
        for (int h = kButtonsHint; h < kButtonsHint + n; ++h) level::hint(h, false);
        level::hint(kButtonsHint + n, true);
        level::sound("itemplaceintray");
        return;
    }
    if (n < kBrokenButtons || n > kAllButtons) return;
    level::sound("allfixingitembacksound");
    // Passes once, for the broken buttons; later counts fall through to the second gate, which
    // waits for 10.
    if (level::gate(*this, kButtonsOutGate, n, kBrokenButtons)) {
        for (int i = 0; i < static_cast<int>(colliders.size()); ++i)
            level::set_box_collider(level::slot(colliders, i, *this, "colliders"), true);
        for (int h = kButtonsHint; h < kButtonsHint + kBrokenButtons; ++h) level::hint(h, false);
        // A button still in the air would stay behind in the world while the basket carries its floor
        // away, and fall for ever: it lands on its spot first.
        for (int i = 0; i < kBrokenButtons; ++i) {
            engine::GameObject* b = level::slot(BrokeButtons, i, *this, "BrokeButtons");
            auto* body = b ? b->get_component<engine::Rigidbody2D>() : nullptr;
            engine::GameObject* spot = level::slot(positions, i, *this, "positions");
            // A sleeping body has come to rest and is left where it lies; an awake one is stopped
            // first, then placed, so that it does not carry on falling.
            if (body && body->is_awake() && spot) {
                body->sleep();
                b->set_position(spot->position());
            }
        }
        engine::GameObject* basket = level::slot(Tools, kBasket, *this, "Tools");
        carry_off(BrokeButtons, kBrokenButtons, basket, basket, kBasketAway, [this](StepChain& c, int) {
            c.move(level::slot(Tools, kButtonHolder, *this, "Tools"), kBasketIn, kToolTime);
        });
    } else if (level::gate(*this, kButtonsInGate, n, kAllButtons)) {
        // The parent is the stage panel and not the mover, so the buttons stay in place while
        // their holder leaves.
        carry_off(BrokeButtons, static_cast<int>(BrokeButtons.size()), level::stage_panel(*this, kStageTwo),
                  level::slot(Tools, kButtonHolder, *this, "Tools"), kBasketAway, [this](StepChain& c, int) {
                      c.act([this] {
                          if (engine::GameObject* panel = level::stage_panel(*this, kStageTwo))
                              for (int t : {kBasket, kButtonHolder})
                                  if (engine::GameObject* o = level::slot(Tools, t, *this, "Tools")) level::reparent(*o, *panel);
                          level::effect(1);
                          // Called by name a second after the holder has gone, which leaves time
                          // for the effect to show.
                          invoke(kCompleteOp, kCompleteDelay);
                      });
                  });
    }
}

// The skip flow and the last button both end the level through this method.
void GameCansole::LevelcompleteActive() { level::complete_level(*this); }

}  // namespace game
