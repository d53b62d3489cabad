#include "levels/drone/dronecamerascene.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "game/flow/LevelState.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/rows.h"
#include "game/levels/steps.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;


constexpr Vec2 kToolIn{4.94f, -3.73f};
constexpr Vec2 kTrayAway{31.41f, -2.34f};
constexpr float kJumpTime = 0.5f;
constexpr float kBrokenJumpPower = 2;
constexpr float kNewJumpPower = 1;

constexpr int kLastOwnOrder = 20;  // broken parts up to the twentieth get sorting order 5
constexpr int kTrayOrder = 5;
struct Upright {
    int count;
    const char* log;
    int order;
    bool hand_over;  // the rack's parts become draggable and the tray leaves once it is upright
};
constexpr std::array<Upright, 2> kUprights{{{10, "Counter7", 3, false}, {13, "Counter13", 4, true}}};
constexpr float kUprightTime = 0.5f;

constexpr int kShowLastPartCount = 25;
constexpr int kLastPartSlot = 13;
constexpr int kCompleteCount = 26;
constexpr float kParticlesDelay = 0.7f;
constexpr float kCompleteDelay = 0.7f;

// The new parts: the slot each fits, where it lands in panel1, and the hint that points at it on the
// rack. The hint chain's slots 13-22 follow the counted fits in this order (the spare receiver is no fit
// of its own, the last three parts have no hint).
struct NewPart {
    std::string_view part, slot;
    Vec2 lands;
    std::optional<int> order;
    std::optional<int> hint;
};
constexpr std::array<NewPart, 14> kNewParts{{
    {"one", "empty", {-0.77f, -1.08f}, {}, 13},
    {"two", "empty1", {-0.73f, 1.14f}, {}, 14},
    {"three", "empty2", {1.18f, -0.07f}, {}, 15},
    {"four", "empty3", {0.23f, 0.92f}, {}, 16},
    {"five", "empty4", {0.24f, -0.07999995f}, {}, 17},
    {"six", "empty5", {0.23f, -0.9399999f}, {}, 18},
    {"seven", "empty6", {-0.89f, 0.03f}, {}, 19},
    {"eight", "empty7", {-1.32f, 0.07f}, {}, 20},
    {"nine", "empty8", {-0.89f, 0.03f}, {}, {}},
    {"ten", "empty9", {2.4f, 2.02f}, 0, 21},
    {"eleven", "empty10", {2.61f, -2.21f}, 0, 22},
    {"twelve", "empty11", {-2.26f, -2.3f}, 0, {}},
    {"tharteen", "empty12", {-2.2f, 2.0f}, 0, {}},
    {"fourteen", "empty13", {0.09f, -0.01f}, 35, {}},
}};

const NewPart* new_part_of(const engine::GameObject& o) {
    for (const NewPart& p : kNewParts)
        if (o.compare_tag(p.part)) return &p;
    return nullptr;
}

// What each step takes, by the count before the drop: the thirteen broken parts into the tray, then the
// twelve new parts of the frame in any order, then the top shell (shown at 25) last.
constexpr int kHandOverCount = kUprights.back().count;
constexpr level::Counts kIntoTray{0, kHandOverCount - 1};
constexpr level::Counts kIntoFrame{kHandOverCount, kShowLastPartCount - 1};
constexpr level::Counts kTopShell = level::at_count(kShowLastPartCount);

// The rack carries two receivers for the one receiver spot (two slots in the same place): whichever is
// fitted first fills it and counts, the other stays on the rack as the spare and is refused.
constexpr std::string_view kReceiverSpot = "drone:receiver spot";
constexpr bool in_receiver_spot(std::string_view slot) { return slot == "empty6" || slot == "empty8"; }
// The part is the drone level's own, so its level holds the gate.
bool take_for_receiver_spot(engine::GameObject& part) {
    const LevelState* level = LevelState::of(part);
    return !(level && level->fired(kReceiverSpot)) && level::consume(part);
}

using Row = level::Drop<dronecamerascene>;
constexpr auto kFit = &dronecamerascene::new_part_fitted;
// Logged as any of these contacts comes, taken or not.
constexpr std::string_view kContactLog = "BrokenButton";
constexpr std::array<Row, 15> kDrops{{
    {"brokebuttons", "tray", &dronecamerascene::broken_part_into_tray, true, nullptr, kIntoTray, {}, kContactLog},
    {"one", "empty", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"two", "empty1", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"three", "empty2", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"four", "empty3", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"five", "empty4", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"six", "empty5", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"seven", "empty6", kFit, true, &take_for_receiver_spot, kIntoFrame, {}, kContactLog},
    {"eight", "empty7", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"nine", "empty8", kFit, true, &take_for_receiver_spot, kIntoFrame, {}, kContactLog},
    {"ten", "empty9", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"eleven", "empty10", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"twelve", "empty11", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"tharteen", "empty12", kFit, true, nullptr, kIntoFrame, {}, kContactLog},
    {"fourteen", "empty13", kFit, true, nullptr, kTopShell, {}, kContactLog},
}};

constexpr std::string_view kLastPartGate = "drone:top shell shown";
constexpr std::string_view kCompleteGate = "drone:complete";

// The hint chain by the counter right after a drop: which hint goes off and which comes on, by the counter.
constexpr std::array<level::HintRange, 6> kHintChain{{
    {1, 1, -1, level::kNoHint, 0, true},
    {2, 12, -1, level::kNoHint, 0, true},
    {13, 13, -1, level::kNoHint, level::kNoHint, true},
    {14, 22, -1, level::kNoHint, 0, true},
    {23, 23, level::kNoHint, level::kNoHint, -1, true},
    {27, 27, -5, level::kNoHint, level::kNoHint, true},
}};

const std::vector<Vec3>& default_targets() {
    static const std::vector<Vec3> v{
        {6.2f, -2.97f, 0},    {4.79f, -3.56f, 0},    {3.83f, -3.57f, 0},   {2.96f, -3.57f, 0},  {4.47f, -4.05f, 0},
        {3.62f, -4.09f, 0},   {4.19f, -3.31f, 0},    {3.4f, -3.27f, 0},    {5.21f, -3.99f, 0},  {3.621f, -3.599f, 0},
        {4.69f, -3.55f, 0},   {3.87f, -3.44f, 0},    {3.96f, -3.53f, 0},   {-0.512f, -0.811f, 0}, {-0.534f, 0.742f, 0},
        {0.836f, -0.083f, 0}, {0.158f, 0.744f, 0},   {0.158f, -0.053f, 0}, {0.158f, -0.768f, 0}, {-0.57f, -0.02f, 0},
        {-0.71f, -0.026f, 0}, {-0.395f, -0.01f, 0},  {2.07f, 1.86f, 0},    {2.17f, -1.97f, 0},  {-1.95f, -2.28f, 0},
        {-1.94f, 1.89f, 0},   {0.07f, -0.01f, 0}};
    return v;
}


}  // namespace

dronecamerascene::dronecamerascene() : targetPositions(default_targets()) {}

void dronecamerascene::reflect(engine::Reflector& r) {
    r.field("BrokenParts", BrokenParts);
    r.field("Tools", Tools);
    r.field("panel1", panel1);
    r.field("colliders", colliders);
    r.field("targetPositions", targetPositions);
    r.field("brokenparts2", brokenparts2);
    r.op("IndicationCountCheck", [this] { IndicationCountCheck(); });
    r.op("ActivityPlayparticles", [this] { ActivityPlayparticles(); });
    r.op("levelcompleteapear", [this] { levelcompleteapear(); });
}

void dronecamerascene::start() {
    StepChain(*this).move(level::slot(Tools, 0, *this, "Tools"), kToolIn, 1.0f).run();
    level::steps(world()).add(*this, "drone", [this](level::StepList& out) {
        out.drops<dronecamerascene>(kDrops, level::count(*this));
        // Once one receiver fills the spot the other is the spare: it is no step.
        for (std::string_view spot : {"empty6", "empty8"})
            out.narrow(spot, [this](const engine::GameObject&) { return !level::gate_fired(*this, kReceiverSpot); });
    });
}

void dronecamerascene::on_trigger_enter(engine::Collider2D& other) {
    level::dispatch_drop(*this, kDrops, other, level::count(*this));
}

void dronecamerascene::broken_part_into_tray(engine::GameObject& part) {
    level::settle(&part);
    level::sound("itemplaceintray");
    const int v = level::advance(*this);
    if (v < 0) return;
    IndicationCountCheck();
    invoke("ActivityPlayparticles", kParticlesDelay);

    if (v <= static_cast<int>(targetPositions.size())) {
        const Vec3 to = targetPositions[static_cast<std::size_t>(v - 1)];
        StepChain(*this)
            .jump(&part, {to.x, to.y}, kBrokenJumpPower, 1, kJumpTime)
            .act([this] {
                // The next broken part, if there is one: the count may have moved on meanwhile.
                const int c = level::count(*this);
                if (c >= 0 && static_cast<std::size_t>(c) < BrokenParts.size())
                    level::set_box_collider(BrokenParts[static_cast<std::size_t>(c)].get(), true);
            })
            .run();
    }
    if (v <= kLastOwnOrder) level::set_sorting_order(&part, kTrayOrder);
    for (const Upright& u : kUprights) {
        if (u.count != v) continue;
        engine::Log::info(u.log);
        level::set_sorting_order(&part, u.order);
        StepChain chain(*this);
        chain.rotate(&part, 0, kUprightTime).alongside();
        if (u.hand_over)
            chain.act([this] {
                for (const auto& p : brokenparts2) level::set_box_collider(p.get(), true);
            });
        chain.scale(&part, {1, 1, 0}, kUprightTime);
        if (u.hand_over) chain.act([this] { hand_over(); });
        chain.run();
    }
}

void dronecamerascene::hand_over() {
    engine::GameObject* tray = level::slot(Tools, 0, *this, "Tools");
    engine::GameObject* rack = level::slot(Tools, 1, *this, "Tools");
    if (tray)
        for (const auto& p : BrokenParts)
            if (auto* o = p.get()) level::reparent(*o, *tray);
    if (rack)
        for (const auto& p : brokenparts2)
            if (auto* o = p.get()) level::reparent(*o, *rack);
    StepChain(*this)
        .move(tray, kTrayAway, 1.0f)
        .move(rack, kToolIn, 1.0f)
        .act([this] {
            for (const auto& c : colliders) level::set_box_collider(c.get(), true);
            if (auto* panel = panel1.get())
                for (const auto& p : brokenparts2)
                    if (auto* o = p.get()) level::reparent(*o, *panel);
            new_part_hints();
        })
        .run();
}

void dronecamerascene::new_part_hints() {
    // Any order of fitting is taken, so the hint goes with the part rather than with the count: the first
    // part of the table still on the rack shows its hint, every other is off.
    bool shown = false;
    for (const auto& ref : brokenparts2) {
        engine::GameObject* o = ref.get();
        const NewPart* p = o ? new_part_of(*o) : nullptr;
        if (!p || !p->hint) continue;
        const bool done = level::settled(o) || (in_receiver_spot(p->slot) && level::gate_fired(*this, kReceiverSpot));
        level::hint(*p->hint, !done && !shown);
        shown = shown || !done;
    }
}

void dronecamerascene::new_part_fitted(engine::GameObject& part) {
    const NewPart* fit = new_part_of(part);
    if (!fit) return;
    level::settle(&part);
    if (in_receiver_spot(fit->slot)) level::gate(*this, kReceiverSpot, 1, 1);
    new_part_hints();
    level::sound("allfixingitembacksound");
    if (fit->order) level::set_sorting_order(&part, *fit->order);
    invoke("ActivityPlayparticles", kParticlesDelay);
    level::advance(*this);
    StepChain(*this)
        .jump(&part, fit->lands, kNewJumpPower, 1, kJumpTime)
        .act([this] { level::set_box_collider(&object(), false); })
        .run();
}

void dronecamerascene::IndicationCountCheck() { level::hint_ranges(kHintChain, level::count(*this)); }

void dronecamerascene::ActivityPlayparticles() {
    level::effect(3);
    level::sound("confetti");
    const int v = level::count(*this);
    // Two drops within the delay both read the later count: the gates fire at their count or past it.
    if (level::gate(*this, kLastPartGate, v, kShowLastPartCount))
        level::set_active(level::slot(brokenparts2, kLastPartSlot, *this, "brokenparts2"), true);
    if (level::gate(*this, kCompleteGate, v, kCompleteCount)) invoke("levelcompleteapear", kCompleteDelay);
}

// Clearing the skip offer here too: without it the countdown goes on and the offer opens over the panel.
void dronecamerascene::levelcompleteapear() { level::complete_level(*this); }

}  // namespace game
