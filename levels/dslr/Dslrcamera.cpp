#include "levels/dslr/Dslrcamera.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/rows.h"
#include "game/levels/steps.h"
#include "game/mask/QuorinMasking.h"
#include "game/mask/terynaam.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kWho = "Dslrcamera";
constexpr const char* kSkipIdentifier = "DslrCamera";
constexpr const char* kCompleteOp = "LevelcompleteActive";
// The level's one stage panel; its completed masks go on their own count.
constexpr int kStage = 0;
constexpr std::string_view kMasksCount = "masks";

// Jumps are 0.5 s arcs of power 2 unless a step says otherwise.
constexpr float kJumpPower = 2.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;
constexpr float kScrewJumpTime = 1.0f;
constexpr float kButtonJumpPower = 1.0f;

constexpr float kParticlesDelay = 0.7f;
constexpr float kParticles1Delay = 0.5f;

enum ToolSlot { kCleaner = 0, kTray = 1, kDriver = 2, kButtonHolder = 3, kScrewHolder = 4, kLastPart = 5, kCellCover = 6 };
enum PartSlot { kFirstOldScrew = 14, kCap = 17 };
enum NewPartSlot { kCell = 14, kFirstNewScrew = 15, kLastNewScrew = 17 };
enum TargetSlot { kCellTarget = 14, kFirstHole = 15, kSecondHole = 16, kThirdHole = 17, kLastPartTarget = 19 };

// ---- the upper cover ----
constexpr std::array<Vec2, 3> kCoverPath{{{1.38f, 0.03f}, {-1.27f, 0.03f}, {49.53f, -0.22f}}};
constexpr float kCoverLegTime = 0.5f;
constexpr Vec2 kCleanerIn{-4.89f, -0.43f};
constexpr int kRubHint = 2;
constexpr int kCleanerHint = 37;
constexpr float kRubHintTime = 4.0f;

// ---- the masks ----
constexpr int kFirstMaskHint = 35;
constexpr int kSecondMaskHint = 36;
constexpr Vec2 kCleanerAway{-30.25f, -0.48f};
constexpr Vec2 kTrayIn{5.62f, -3.76f};
constexpr int kFirstButtonHint = 3;

// ---- the tray ----
constexpr int kDriverArrives = 14;  // the last broken button brings the screwdriver
constexpr int kHandOver = 18;       // the cap is in: the tray leaves, the new buttons come
constexpr int kFirstAutoPlaced = 19;
constexpr int kCapLanding = 14;  // entries of targetPositions
constexpr int kHandOverLanding = 15;
constexpr int kAutoLandings = 15;
constexpr int kLandingsBeforeAuto = 18;
constexpr int kCellNext = 33;  // the broken-button branch checks the cell part's count too
constexpr Vec2 kCapOverTray{5.95f, -3.33f};
constexpr Vec2 kTrayAway{39.76f, -3.25f};
constexpr float kTrayAwayTime = 0.2f;
constexpr Vec2 kButtonHolderIn{5.620001f, -3.76f};

// ---- the screwdriver ----
constexpr Vec2 kDriverRest{-3.66f, -0.61f};
constexpr Vec2 kDriverRight{5.27f, -0.61f};
constexpr Vec2 kScrewFalls{-0.23f, -8.12f};

// The hint chain of the tray branches: by counter value, which hints go off and which comes on. A
// relative row adds the value to its slots.
using level::HintRange;
using level::kNoHint;
constexpr std::array<HintRange, 6> kHintChain{{
    {1, 11, 2, kNoHint, 3, true},
    {12, 13, 14, kNoHint, 15, false},
    {14, 17, 1, kNoHint, 2, true},
    {18, 18, 19, 20, kNoHint, false},
    {19, 32, 1, kNoHint, 2, true},
    {33, 33, 34, kNoHint, kNoHint, false},
}};

// The old screws, by the count the drop reaches: where the screwdriver sits on the screw, and the hint it
// takes down.
struct OldScrew {
    int count;
    Vec2 driver_at;
    int hint_off;
};
constexpr std::array<OldScrew, 3> kOldScrews{{{15, {0.82f, 1.53f}, 16}, {16, {2.04f, 1.548f}, 17}, {17, {2.027f, -0.263f}, 18}}};

// Once a screw is out (AnimationsStopped, by count): the screw falls, the screwdriver goes back (or away
// after the third) and the next thing opens.
struct ScrewOut {
    int count;
    int falls;  // Parts slot
    Vec2 driver_to;
    int opens;  // Parts slot
    int hint_on;
    bool cap_drags;  // the cap becomes a tool of its own
};
constexpr std::array<ScrewOut, 3> kScrewsOut{{
    {15, 14, kDriverRest, 15, 17, false},
    {16, 15, kDriverRest, 16, 18, false},
    {17, 16, {31.71f, 0.2f}, 17, 19, true},
}};

// The new screws, by count: where each lands in its holder's frame.
struct NewScrew {
    int count;
    Vec2 lands;
};
constexpr std::array<NewScrew, 3> kNewScrews{{{34, {-6.97f, 6.7f}}, {35, {-5.01f, 6.68f}}, {36, {-4.97f, 3.73f}}}};

// After a new screw has landed (CheckountAllActivities, by count): the screw is drawn above the cell part
// and the next screw and hole open.
struct ScrewSet {
    int count;
    int screw, next_screw, next_hole;  // Parts1, Parts1, colliders
    bool last;
};
constexpr std::array<ScrewSet, 3> kScrewsSet{{{34, 15, 16, kSecondHole, false},
                                             {35, 16, 17, kThirdHole, false},
                                             {36, 17, 17, kThirdHole, true}}};
constexpr int kScrewOrder = 33;
constexpr Vec2 kScrewHolderAway{27.42f, -3.24f};
constexpr int kDriverReadyOrder = 31;

// Tightening, by count: where the screwdriver sits and which new screw it turns.
struct Tightening {
    int count;
    Vec2 driver_at;
    int screw;  // Parts1
};
constexpr std::array<Tightening, 3> kTightenings{{{37, {0.87f, 1.45f}, 15}, {38, {2.06f, 1.45f}, 16}, {39, {2.08f, -0.35f}, 17}}};
constexpr int kTighteningOrder = 34;

// Once a screw is tight (Animationstoopedlast, by count): the screwdriver comes back for the next one, or
// leaves and the last part comes.
constexpr int kNoSlot = -1;
struct Tightened {
    int count;
    int screw;  // Parts1
    int opens;  // colliders slot, kNoSlot for none
    bool last;
};
constexpr std::array<Tightened, 3> kTightened{{{37, 15, kSecondHole, false}, {38, 16, kThirdHole, false}, {39, 17, kNoSlot, true}}};
constexpr Vec2 kDriverAwayLeft{-20.5f, -0.61f};
constexpr Vec2 kLastPartIn{4.94f, -2.89f};

constexpr int kLastCount = 40;
constexpr int kLastPartOrder = 35;
constexpr Vec2 kLastPartSeated{-0.03f, 0.02f};
constexpr Vec3 kLastPartScale{1.1f, 1.1f, 1.1f};
constexpr float kLastPartScaleTime = 0.5f;
constexpr int kFinishEffect = 1;
constexpr float kCompleteDelay = 1.5f;

constexpr int kNewButtonsDone = 32;
constexpr int kNewButtonOrder = 3;
constexpr int kFirstSlotHint = 20;  // one per new button, in the order of kNewButtonTags
constexpr std::array<std::string_view, 14> kNewButtonTags{{"one", "two", "three", "four", "five", "six", "seven",
                                                          "eight", "nine", "ten", "eleven", "twelve", "tharteen",
                                                          "fourteen"}};
constexpr int kBayHint = 34;  // the cell part's bay, from the fourteenth button to the cell part
constexpr float kCheckCountDelay = 1.0f;
constexpr Vec2 kCellLands{34.18f, -0.15f};
constexpr Vec2 kButtonHolderAway{37.8f, -3.43f};
constexpr float kButtonHolderAwayTime = 2.0f;
constexpr Vec2 kScrewHolderIn{5.05f, -4.15f};

// What each step takes, by the level's step count before the drop; a drop at any other count is refused and goes
// back. The broken buttons also take the place of the cap and the new buttons where a scene wires them so.
constexpr level::Counts kBrokenButtons{0, kDriverArrives - 1};
constexpr level::Counts kBrokenButtonsPastScrews{kHandOver - 1, kNewButtonsDone - 1};
constexpr level::Counts kOldScrewCounts{kDriverArrives, kHandOver - 2};
constexpr level::Counts kNewButtons{kHandOver, kNewButtonsDone - 1};
constexpr level::Counts kNewScrewCounts{kCellNext, kCellNext + 2};
constexpr level::Counts kTighteningCounts{kCellNext + 3, kLastCount - 1};

// A slot that the counter picks may be missing; that is no fault.
GameObject* optional_slot(const std::vector<engine::Ref<GameObject>>& field, int slot) {
    return slot >= 0 && static_cast<std::size_t>(slot) < field.size() ? field[static_cast<std::size_t>(slot)].get()
                                                                         : nullptr;
}

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

}  // namespace

std::vector<Vec3> Dslrcamera::default_target_positions() {
    return {{6.2f, -2.97f, 0},     {4.79f, -3.56f, 0},    {4.03f, -3.89f, 0},    {4.18f, -3.16f, 0},
            {5.26f, -3.89f, 0},    {5.28f, -2.99f, 0},    {6.11f, -3.8f, 0},     {6.02f, -4.25f, 0},
            {6.61f, -3.95f, 0},    {5.34f, -2.96f, 0},    {6.46f, -3.75f, 0},    {4.87f, -2.83f, 0},
            {5.35f, -3.08f, 0},    {4.62f, -3.13f, 0},    {6.49f, -3.44f, 0},    {29.84f, 0.24f, 0},
            {30.72f, 0.27f, 0},    {29.7f, 2.83f, 0},     {31.14f, 2.83f, 0},    {34.098f, 1.675f, 0},
            {34.808f, 1.679f, 0},  {36.29f, 0.478f, 0},   {36.305f, -0.498f, 0}, {36.321f, 1.354f, 0},
            {36.925f, 1.361f, 0},  {36.661f, -0.841f, 0}, {33.43f, 3.1f, 0},     {34.81f, 3.11f, 0},
            {36.17f, 3.11f, 0},    {34.17f, -0.18f, 0},   {34.8f, 3.11f, 0},     {0.84f, -1.01f, 0},
            {34.15f, -0.18f, 0},   {-6.97f, 6.67f, 0},    {-5.0f, 6.68f, 0},     {-4.97f, 3.71f, 0}};
}

void Dslrcamera::reflect(engine::Reflector& r) {
    r.field("Tools", Tools);
    r.field("UperBox", UperBox);
    r.field("Masks", Masks);
    r.field("Parts", Parts);
    r.field("Parts1", Parts1);
    r.field("colliders", colliders);
    r.field("targetPositions", targetPositions);
    r.field("collider1", collider1);
    r.field("parts2", parts2);
    r.op("UpperBoxRemove", [this] { UpperBoxRemove(); });
    r.op("DustMAsksCheck", [this] { DustMAsksCheck(); });
    r.op("AnimationsStoppedALL", [this] { AnimationsStoppedALL(); });
    r.op("CheckountAllActivities", [this] { CheckountAllActivities(); });
    r.op("ActivityPlayparticles", [this] { ActivityPlayparticles(); });
    r.op("ActivityPlayparticles1", [this] { ActivityPlayparticles1(); });
    r.op("IndicationsOff", [this] { IndicationsOff(); });
    r.op("checklast", [this] { checklast(); });
    r.op("CheckCount", [this] { CheckCount(); });
    r.op("AnimationsStopped", [this] { AnimationsStopped(); });
    r.op("Animationstoopedlast", [this] { Animationstoopedlast(); });
    r.op("Soundplay", [this] { Soundplay(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
}

void Dslrcamera::start() {
    level::on_mask(*this, kStage, "DustMAsksCheck");
    level::steps(world()).add(*this, "dslr", [this](level::StepList& out) {
        const int n = count();
        out.drops<Dslrcamera>(drops(), n);
        // Every hole stays open once opened; the screws land by the count, so the hand goes to the hole the
        // count fills next (and the last part's place after the third screw is tight).
        int hole = -1;
        if (kNewScrewCounts.holds(n)) hole = kFirstHole + n - kNewScrewCounts.first;
        else if (kTighteningCounts.holds(n))
            hole = n - kTighteningCounts.first < 3 ? kFirstHole + n - kTighteningCounts.first : kLastPartTarget;
        out.narrow("cellrepair", {}, [this, hole](const GameObject&, const GameObject& to) {
            return hole < 0 || &to == optional_slot(colliders, hole);
        });
        out.rubs(Masks);
    });
}

void Dslrcamera::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void Dslrcamera::on_disable() { level::unregister_skip(*this, kCompleteOp); }

int Dslrcamera::count() const { return level::count(*this); }
GameObject* Dslrcamera::tool(int s) const { return level::slot(Tools, s, *this, "Tools"); }
GameObject* Dslrcamera::part(int s) const { return level::slot(Parts, s, *this, "Parts"); }
GameObject* Dslrcamera::new_part(int s) const { return level::slot(Parts1, s, *this, "Parts1"); }
GameObject* Dslrcamera::target(int s) const { return level::slot(colliders, s, *this, "colliders"); }


// ---- small operations ----

void Dslrcamera::ActivityPlayparticles() {
    level::effect(4);
    level::sound("sharpblast");
}

void Dslrcamera::ActivityPlayparticles1() {
    level::effect(5);
    level::sound("starslong");
}

void Dslrcamera::Soundplay() { level::sound("calculatorscrewopen"); }

void Dslrcamera::IndicationsOff() {
    level::hint(kRubHint, false);
    level::hint(kCleanerHint, false);
}

void Dslrcamera::LevelcompleteActive() { level::complete_level(*this); }

void Dslrcamera::AnimationsStoppedALL() { level::hint_ranges(kHintChain, count()); }

// ---- the upper cover ----

void Dslrcamera::UpperBoxRemove() {
    if (level::settings_open()) return;
    invoke("ActivityPlayparticles", kParticlesDelay);
    level::hint(0, false);
    GameObject* cover = UperBox.get();
    if (!cover) engine::Log::missing(std::string(kWho) + " on " + object().path() + ": UperBox is missing");
    level::sound("camerabckcover");
    StepChain chain(*this);
    level::tap_away(chain, cover, kCoverPath, kCoverLegTime);
    // Nothing under the cover can be rubbed before it is off, nor pointed at.
    chain.act([this] {
             level::set_mask(level::slot(Masks, 0, *this, "Masks"), true);
             level::hint(kFirstMaskHint, true);
         })
        .move(tool(kCleaner), kCleanerIn, 1.0f)
        .act([this] {
            level::hint(kRubHint, true);
            level::hint(kCleanerHint, true);
            invoke("IndicationsOff", kRubHintTime);
        })
        .run();
}

// ---- the masks ----

void Dslrcamera::DustMAsksCheck() {
    const int n = level::count(*this, kMasksCount);
    if (n == 1) {
        level::set_mask(level::slot(Masks, 0, *this, "Masks"), false);
        level::set_mask(level::slot(Masks, 1, *this, "Masks"), true);
        level::hint(kFirstMaskHint, false);
        level::hint(kSecondMaskHint, true);
        return;
    }
    if (n != 2) return;
    level::effect(3);
    level::hint(kSecondMaskHint, false);
    level::sound("confetti");
    level::set_mask(level::slot(Masks, 1, *this, "Masks"), false);
    GameObject* cleaner = tool(kCleaner);
    StepChain(*this)
        .move(cleaner, kCleanerAway, 1.0f)
        .act([cleaner = level::keep(cleaner)] { level::set_active(cleaner.get(), false); })
        .move(tool(kTray), kTrayIn, 1.0f)
        .act([this] {
            level::set_box_collider(part(0), true);
            level::hint(kFirstButtonHint, true);
        })
        .run();
}

// ---- drops ----

std::span<const Dslrcamera::Drop> Dslrcamera::drops() {
    // Logged as any of these contacts comes, taken or not.
    constexpr std::string_view kBrokenButtonLog = "BrokenButton";
    using D = Dslrcamera;
    using level::at_count;
    using level::consume_as;
    static constexpr std::array<Drop, 21> kDrops{{
        {"brokebuttons", "tray", &D::broken_button_into_tray, true, &consume_as<itemdrag2>, kBrokenButtons, {}, kBrokenButtonLog},
        {"brokebuttons", "tray", &D::broken_button_into_tray, true, &consume_as<itemdrag2>, kBrokenButtonsPastScrews, {}, kBrokenButtonLog},
        {"cap", "tray", &D::cap_into_tray, true, &consume_as<Itemdrag>, at_count(kHandOver - 1), {}, kBrokenButtonLog},
        {"cells", "tray", &D::cell_part_in, true, &consume_as<Itemdrag>, at_count(kNewButtonsDone), {}, kBrokenButtonLog},
        {"one", "empty", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {29.83f, 0.23f}, kBrokenButtonLog},
        {"two", "empty1", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {30.75f, 0.24f}, kBrokenButtonLog},
        {"three", "empty2", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {29.76f, 2.91f}, kBrokenButtonLog},
        {"four", "empty3", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {31.07f, 2.91f}, kBrokenButtonLog},
        {"five", "empty4", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {34.1f, 1.67f}, kBrokenButtonLog},
        {"six", "empty5", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {34.822f, 1.682f}, kBrokenButtonLog},
        {"seven", "empty6", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {36.27f, 0.48f}, kBrokenButtonLog},
        {"eight", "empty7", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {36.281f, -0.493f}, kBrokenButtonLog},
        {"nine", "empty8", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {36.318f, 1.352f}, kBrokenButtonLog},
        {"ten", "empty9", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {36.94f, 1.33f}, kBrokenButtonLog},
        {"eleven", "empty10", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {36.66f, -0.85f}, kBrokenButtonLog},
        {"twelve", "empty11", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {33.38f, 3.12f}, kBrokenButtonLog},
        {"tharteen", "empty12", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {34.77f, 3.11f}, kBrokenButtonLog},
        {"fourteen", "empty13", &D::new_button_fitted, true, &consume_as<Itemdrag>, kNewButtons, {36.18f, 3.12f}, kBrokenButtonLog},
        {"tool1", "nut1", &D::old_screw_out, true, &consume_as<Itemdrag>, kOldScrewCounts, {}, kBrokenButtonLog},
        {"tool2", "cellrepair", &D::new_screw_set, true, &consume_as<Itemdrag>, kNewScrewCounts, {}, kBrokenButtonLog},
        {"tool1", "cellrepair", &D::screw_tightened, true, &consume_as<Itemdrag>, kTighteningCounts, {}, kBrokenButtonLog},
    }};
    return kDrops;
}

void Dslrcamera::on_trigger_enter(engine::Collider2D& other) {
    level::dispatch_drop(*this, drops(), other, count());
}

void Dslrcamera::broken_button_into_tray(GameObject& button, const Vec2&) {
    level::sound("itemplaceintray");
    invoke("ActivityPlayparticles1", kParticles1Delay);
    const int v = level::advance(*this);
    level::settle(&button);
    AnimationsStoppedALL();
    const int n = static_cast<int>(targetPositions.size());

    if (v >= 1 && v <= n) {
        const Vec3 to = targetPositions[static_cast<std::size_t>(v == kHandOver ? kHandOverLanding : v - 1)];
        StepChain(*this)
            .jump(&button, xy(to), kJumpPower, kJumps, kJumpTime)
            .act([this] { level::set_box_collider(optional_slot(Parts, count()), true); })
            .run();
    }
    if (v == kDriverArrives) StepChain(*this).move(tool(kDriver), kDriverRest, 1.0f).run();
    // Started after the jump above, this one has the last word on where the button ends.
    if (v == kHandOver && kCapLanding < n)
        StepChain(*this)
            .jump(&button, xy(targetPositions[kCapLanding]), kJumpPower, kJumps, kJumpTime)
            .act([this] { hand_over(); })
            .run();
    if (v >= kFirstAutoPlaced) place_new_part(v - kFirstAutoPlaced);
    if (v == kCellNext) invoke("CheckCount", kCheckCountDelay);
}

void Dslrcamera::place_new_part(int k) {
    if (k >= static_cast<int>(Parts1.size())) return;
    const int n = static_cast<int>(targetPositions.size());
    if (n <= kLandingsBeforeAuto) {
        // The landing slot cycles over the entries past 18; with none there is nowhere to put the part.
        engine::Log::error(std::string(kWho) + " on " + object().path() + ": targetPositions holds " +
                           std::to_string(n) + " entries, more than 18 are needed to place new parts");
        return;
    }
    level::set_box_collider(&object(), false);
    const Vec3 to = targetPositions[static_cast<std::size_t>(kAutoLandings + k % (n - kLandingsBeforeAuto))];
    StepChain(*this)
        .jump(optional_slot(Parts1, k), xy(to), kJumpPower, kJumps, kJumpTime)
        .act([this, k] {
            if (GameObject* next = optional_slot(Parts1, k + 1)) level::set_box_collider(next, true);
            if (GameObject* next = optional_slot(colliders, k + 1)) level::set_box_collider(next, true);
        })
        .run();
}

void Dslrcamera::cap_into_tray(GameObject& cap, const Vec2&) {
    level::advance(*this);
    level::settle(&cap);
    level::sound("itemplaceintray");
    invoke("ActivityPlayparticles1", kParticles1Delay);
    AnimationsStoppedALL();
    StepChain(*this)
        .move(&cap, kCapOverTray, kJumpTime)
        .act([this, cap = cap.ref()] {
            if (GameObject* c = cap.get()) level::reparent(*c, object());
            if (!level::gate(*this, "dslr:cap in", count(), kHandOver) ||
                static_cast<int>(targetPositions.size()) <= kCapLanding)
                return;
            StepChain(*this)
                .jump(cap.get(), xy(targetPositions[kCapLanding]), kJumpPower, kJumps, kJumpTime)
                .act([this] { hand_over(); })
                .run();
        })
        .run();
}

void Dslrcamera::hand_over() {
    // Once, whichever drop brought the count to the hand-over.
    if (!level::gate(*this, "dslr:hand over", count(), kHandOver)) return;
    for (std::size_t i = 0; i < parts2.size(); ++i) {
        level::set_box_collider(level::slot(parts2, static_cast<int>(i), *this, "parts2"), true);
        if (GameObject* slot = optional_slot(collider1, static_cast<int>(i))) level::set_box_collider(slot, true);
        if (GameObject* broken = optional_slot(Parts, static_cast<int>(i))) level::reparent(*broken, object());
    }
    GameObject* cap = part(kCap);
    level::set_active(cap, false);
    StepChain(*this)
        .move(tool(kTray), kTrayAway, kTrayAwayTime)
        .act([cap = level::keep(cap)] { level::set_active(cap.get(), false); })
        .move(tool(kButtonHolder), kButtonHolderIn, 1.0f)
        .act([this] {
            GameObject* screw = part(kFirstOldScrew);
            level::set_box_collider(screw, true);
            level::add_component<itemdrag2>(screw);
            // It lies in the tray with the broken parts now: nothing takes it out again.
            level::settle(screw);
            new_button_hints();
        })
        .run();
}

void Dslrcamera::new_button_hints() {
    // The buttons go in in any order, so a slot's hint goes with its button: the first button of the table
    // not yet fitted shows its slot, every other slot hint is off.
    bool shown = false;
    for (std::size_t i = 0; i < kNewButtonTags.size(); ++i) {
        GameObject* button = nullptr;
        for (const auto& ref : parts2)
            if (GameObject* o = ref.get(); o && o->compare_tag(kNewButtonTags[i])) button = o;
        if (!button) continue;
        const bool done = level::settled(button);
        level::hint(kFirstSlotHint + static_cast<int>(i), !done && !shown);
        shown = shown || !done;
    }
}

void Dslrcamera::new_button_fitted(GameObject& button, const Vec2& lands) {
    level::sound("allfixingitembacksound");
    invoke("ActivityPlayparticles", kParticlesDelay);
    level::advance(*this);
    level::settle(&button);
    new_button_hints();
    level::set_sorting_order(&button, kNewButtonOrder);
    StepChain(*this)
        .jump(&button, lands, kButtonJumpPower, kJumps, kJumpTime)
        .act([this] {
            level::set_box_collider(&object(), false);
            invoke("checklast", 0);
        })
        .run();
}

void Dslrcamera::checklast() {
    // Once, when the fourteenth button has landed, however quickly the last ones came.
    if (!level::gate(*this, "dslr:buttons in", count(), kNewButtonsDone)) return;
    level::set_active(level::slot(parts2, kCell, *this, "parts2"), true);
    level::set_box_collider(target(kCellTarget), true);
    level::hint(kBayHint, true);
}

void Dslrcamera::cell_part_in(GameObject& cell, const Vec2&) {
    level::advance(*this);
    level::settle(&cell);
    level::sound("itemplaceintray");
    invoke("ActivityPlayparticles1", kParticles1Delay);
    AnimationsStoppedALL();
    level::set_box_collider(target(kFirstHole), true);
    StepChain(*this)
        .move(&cell, kCellLands, kJumpTime)
        .act([this, cell = cell.ref()] {
            if (GameObject* c = cell.get()) level::reparent(*c, object());
            if (count() >= kCellNext) invoke("CheckCount", kCheckCountDelay);
        })
        .run();
}

void Dslrcamera::CheckCount() {
    // Once: the cell part's landing and a broken button at the same count both ask for it.
    if (!level::gate(*this, "dslr:cell in", count(), kCellNext)) return;
    if (GameObject* panel = level::stage_panel(*this, kStage))
        for (const auto& p : Parts1)
            if (GameObject* o = p.get()) level::reparent(*o, *panel);
    if (GameObject* holder = tool(kScrewHolder))
        for (int s = kFirstNewScrew; s <= kLastNewScrew; ++s)
            if (GameObject* screw = new_part(s)) level::reparent(*screw, *holder);
    level::set_sprite_renderer(tool(kCellCover), false);
    StepChain(*this)
        .move(tool(kButtonHolder), kButtonHolderAway, kButtonHolderAwayTime)
        .move(tool(kScrewHolder), kScrewHolderIn, 1.0f)
        .run();
}

// ---- the old screws ----

void Dslrcamera::old_screw_out(GameObject& driver, const Vec2&) {
    const OldScrew* row = level::row_for(kOldScrews, level::advance(*this));
    if (!row) return;
    // This screw is being undone: the screwdriver cannot be set on it a second time.
    level::set_box_collider(&object(), false);
    StepChain(*this)
        .jump(&driver, row->driver_at, kJumpPower, kJumps, kScrewJumpTime)
        .act([this, driver = driver.ref(), hint = row->hint_off] {
            level::sound("calculatorscrewopen");
            level::set_animator(driver.get(), true);
            level::hint(hint, false);
            level::set_animator(&object(), true);
            invoke("AnimationsStopped", 3.0f);
            invoke("Soundplay", 1.5f);
        })
        .run();
}

void Dslrcamera::AnimationsStopped() {
    GameObject* driver = tool(kDriver);
    level::set_animator(driver, false);
    level::set_box_collider(driver, true);
    level::set_animator(part(kFirstOldScrew), false);
    level::sound("camerascrewfalling");
    level::stop_sound("calculatorscrewopen");
    invoke("ActivityPlayparticles1", kParticles1Delay);

    const ScrewOut* row = level::row_for(kScrewsOut, count());
    if (!row) return;
    StepChain(*this)
        .move(part(row->falls), kScrewFalls, 1.0f)
        .move(driver, row->driver_to, 1.0f)
        .act([this, r = *row] {
            GameObject* next = part(r.opens);
            if (r.cap_drags) level::add_component<Itemdrag>(next);
            level::set_box_collider(next, true);
            level::hint(r.hint_on, true);
        })
        .run();
}

// ---- the new screws ----

void Dslrcamera::new_screw_set(GameObject& screw, const Vec2&) {
    level::settle(&screw);
    level::sound("camerascrewfitting");
    level::set_sorting_order(&screw, kScrewOrder);
    invoke("ActivityPlayparticles1", kParticles1Delay);
    const NewScrew* row = level::row_for(kNewScrews, level::advance(*this));
    if (!row) return;
    StepChain(*this)
        .jump(&screw, row->lands, kJumpPower, kJumps, kJumpTime)
        .act([this] { CheckountAllActivities(); })
        .run();
}

void Dslrcamera::CheckountAllActivities() {
    const ScrewSet* row = level::row_for(kScrewsSet, count());
    if (!row) return;
    level::set_sorting_order(new_part(row->screw), kScrewOrder);
    level::set_box_collider(new_part(row->next_screw), true);
    level::set_box_collider(target(row->next_hole), true);
    if (!row->last) return;
    if (GameObject* panel = level::stage_panel(*this, kStage))
        for (const auto& p : Parts1)
            if (GameObject* o = p.get()) level::reparent(*o, *panel);
    GameObject* driver = tool(kDriver);
    StepChain(*this)
        .move(tool(kScrewHolder), kScrewHolderAway, 1.0f)
        .move(driver, kDriverRight, 1.0f)
        .act([this, driver = level::keep(driver)] {
            level::set_sorting_order(driver.get(), kDriverReadyOrder);
            level::set_box_collider(target(kSecondHole), false);
            level::set_box_collider(target(kThirdHole), false);
        })
        .run();
}

// ---- tightening and the last part ----

void Dslrcamera::screw_tightened(GameObject& driver, const Vec2&) {
    level::set_sorting_order(&driver, kTighteningOrder);
    const int v = level::advance(*this);
    StepChain chain(*this);
    if (const Tightening* row = level::row_for(kTightenings, v)) {
        chain.jump(&driver, row->driver_at, kJumpPower, kJumps, kJumpTime);
    } else if (v == kLastCount) {
        level::settle(&driver);
        level::sound("allfixingitembacksound");
        level::set_sorting_order(&driver, kLastPartOrder);
        chain.jump(&driver, kLastPartSeated, kJumpPower, kJumps, kJumpTime);
    } else {
        return;
    }
    // What follows the jump goes by the count when it lands.
    chain
        .act([this, driver = driver.ref()] {
            const int now = count();
            if (const Tightening* row = level::row_for(kTightenings, now)) {
                if (GameObject* d = driver.get()) tighten_start(new_part(row->screw), *d);
                return;
            }
            if (!level::gate(*this, "dslr:last part", now, kLastCount)) return;
            StepChain(*this)
                .scale(tool(kLastPart), kLastPartScale, kLastPartScaleTime)
                .act([this] {
                    level::effect(kFinishEffect);
                    invoke("LevelcompleteActive", kCompleteDelay);
                })
                .run();
        })
        .run();
}

void Dslrcamera::tighten_start(GameObject* screw, GameObject& driver) {
    level::turn_screw(*this, &driver, screw, "Animationstoopedlast", "Soundplay");
}

void Dslrcamera::Animationstoopedlast() {
    invoke("ActivityPlayparticles1", kParticles1Delay);
    level::stop_sound("calculatorscrewopen");
    const Tightened* row = level::row_for(kTightened, count());
    if (!row) return;
    GameObject* driver = tool(kDriver);
    level::set_animator(new_part(row->screw), false);
    level::set_animator(driver, false);
    if (row->opens != kNoSlot) level::set_box_collider(target(row->opens), true);
    if (!row->last) {
        level::set_box_collider(driver, true);
        StepChain(*this).move(driver, kDriverRight, 1.0f).run();
        return;
    }
    // The screwdriver leaves for good: it carries the last part's tag and must not stand in for it. The last
    // part is out of reach until it waits beside the camera.
    GameObject* last = tool(kLastPart);
    StepChain(*this)
        .move(driver, kDriverAwayLeft, 1.0f)
        .move(last, kLastPartIn, 1.0f)
        .act([this, last = level::keep(last)] {
            level::set_box_collider(last.get(), true);
            level::set_box_collider(target(kLastPartTarget), true);
        })
        .run();
}

}  // namespace game
