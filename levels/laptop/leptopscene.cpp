/*
 * Runs the laptop repair as one sequence on a single step count, from the cracked screen at 0 to
 * the last new cover screw at 53. A contact goes through on_trigger_enter to the drop table, where
 * tags and a window of counts pick the handler. The handler raises the count, uses it or the tags
 * to find its landing, and builds a chain of moves whose end opens the colliders and hint of the
 * next step. Copies on different targets share the count and the named gates, so windows, landing
 * tables and scene arrays have to agree in order and length.
 */
#include "levels/laptop/leptopscene.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/flow/counter.h"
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


// Every landing is the same hop.
constexpr float kJumpPower = 2.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;
// Counted from the drop, not the landing: a hop takes 0.5 s, so the burst comes about 0.2 s after
// the part is down.
constexpr float kParticlesDelay = 0.7f;
// Longer than the 0.5 s fade of a dust spot, so the cloth is not sent off while the last spot is
// still fading.
constexpr float kCheckDelay = 1.0f;

// What each step takes, as counts before the drop: a drop outside its step's window is refused and goes
// back, so a spare contact or a part dropped twice can never push the count past a later step.
constexpr level::Counts kScreenWindow = level::at_count(0);  // to 1
// The windows of the drops follow on without gap or overlap: 1 screen, 6 spots, 10 keys out, 10
// keys in, 4 screws, 8 parts out and 14 parts in make 53. Adding or dropping a part in one stage
// shifts the windows and the first and done counts of the stages after it.
constexpr level::Counts kDustWindow{1, 6};                    // to 2 .. 7
constexpr level::Counts kKeysOutWindow{7, 16};                // to 8 .. 17
constexpr level::Counts kKeysInWindow{17, 26};                // to 18 .. 27
constexpr level::Counts kScrewsOutWindow{27, 30};             // to 28 .. 31
constexpr level::Counts kPartsOutWindow{31, 38};              // to 32 .. 39
// The cover's tap: again while it flies off (the flight starts over), never once a part is out.
constexpr level::Counts kCoverWindow = level::at_count(31);
constexpr level::Counts kPartsInWindow{39, 52};               // to 40 .. 53

// The gates the delayed checks and landings test: each fires once, at its count or past it.
constexpr std::string_view kScreenGate = "laptop:screen";
constexpr std::string_view kDustGate = "laptop:dust";
constexpr std::string_view kKeysGate = "laptop:keys";
constexpr std::string_view kBatteryGate = "laptop:battery";

// ---- the screen ----
constexpr std::array<Vec2, 3> kCrackedScreenPath{{{0.73f, 1.49f}, {-0.73f, 1.52f}, {41.31f, 0.99f}}};
constexpr float kLegTime = 0.5f;
constexpr Vec2 kNewScreenWaits{3.91f, -2.47f};
constexpr Vec2 kNewScreenLands{0, 1.46f};

// ---- the dust ----
constexpr float kWipe = 0.2f;
constexpr float kWipeTime = 0.5f;
constexpr int kScreenCount = 1;
// One for the screen plus six dust spots.
constexpr int kDustDoneCount = 7;
constexpr Vec2 kClothAway{24.18f, -0.99f};
constexpr Vec2 kClothIn{5.26f, -0.39f};
constexpr Vec2 kKeyTrayIn{3.37f, -3.24f};
constexpr int kRubHint = 35, kRubHintFirst = 2;
constexpr float kRubHintTime = 4.0f;
constexpr float kKeysZoom = 4.0f, kZoomTime = 2.0f;

// ---- broken keys into the tray: counts 8 .. 17 ----
constexpr int kFirstKeyCount = 8;
// The first lands beside the tray before joining it; the others join it first and land in its frame.
constexpr std::array<Vec2, 10> kKeyTrayLandings{{{2.229999f, -3.39f},
                                                 {-1.39f, -0.25f},
                                                 {-1.81f, 0.14f},
                                                 {-1.38f, 0.59f},
                                                 {-1.23f, 0.14f},
                                                 {-0.68f, 0.16f},
                                                 {-0.76f, 0.39f},
                                                 {0.18f, 0.23f},
                                                 {0.26f, -0.43f},
                                                 {0.37f, -0.2f}}};
constexpr int kKeyHint = 3;  // hints 3 .. 12 follow the keys
// Shared by the tray of broken keys and the holder of new keys, which leave the same way.
constexpr Vec2 kToolsOffRight{32.84f, -3.17f};
constexpr float kKeyTrayAwayTime = 1.5f;
constexpr Vec2 kKeyHolderIn{3.36f, -3.2f};

// ---- new keys by the tag that fits each socket ----
struct KeySocket {
    // The tags of the dragged key and of the socket it meets; the pair together picks the row.
    std::string_view key, socket;
    Vec2 lands;
    int slot;  // the socket and key whose colliders come on after the landing
};
// drops() names these rows one by one by index, so a row added here also needs an entry there, and
// the two key windows need to grow with it.
constexpr std::array<KeySocket, 10> kKeySockets{{{"one", "empty", {0, 0.002f}, 1},
                                                 {"two", "empty1", {0.002f, 0.001f}, 2},
                                                 {"three", "empty2", {-0.002f, 0.003f}, 3},
                                                 {"four", "empty3", {0, -0.002f}, 4},
                                                 {"five", "empty4", {0.001f, 0.003f}, 5},
                                                 {"six", "empty5", {0.001f, 0.003f}, 5},
                                                 {"seven", "empty6", {0.001f, 0.003f}, 5},
                                                 {"eight", "empty7", {0.001f, 0.003f}, 5},
                                                 {"nine", "empty8", {0.001f, 0.003f}, 5},
                                                 {"ten", "empty9", {0.001f, 0.003f}, 5}}};
constexpr int kFittedKeyOrder = 5;
// New keys by count, 18 .. 27, for sockets that take any key.
constexpr int kFirstKeyByCount = 18;
// Indexed by the count after the drop less 18, in the socket's own frame, since the key joins the
// socket before it hops. The last three land exactly on the socket's origin.
constexpr std::array<Vec2, 10> kKeyByCountLandings{{{0, 0.002f},
                                                    {0.002f, 0.001f},
                                                    {-0.002f, 0.003f},
                                                    {0, -0.002f},
                                                    {0.001f, 0.003f},
                                                    {0.002f, 0.005f},
                                                    {-0.004f, 0.004f},
                                                    {0, 0},
                                                    {0, 0},
                                                    {0, 0}}};
// 17 counts are used up when the new keys start, and ten keys bring it to 27.
constexpr int kKeysDoneCount = 27;
constexpr float kKeyHolderAwayTime = 2.0f;
constexpr Vec2 kScrewdriverWaits{-5.58f, -0.52f};
constexpr float kScrewdriverInTime = 2.0f;
constexpr int kFirstScrewHint = 13;
constexpr float kUndersideZoom = 5.0f;

// ---- old screws out: counts 28 .. 31 ----
constexpr int kFirstScrewCount = 28;
struct ScrewOut {
    // Where the screwdriver's centre would be if it stood upright; leaning() shifts it when lean
    // is not 0.
    Vec2 screwdriver_at;
    bool sound_first;  // the turning sound starts with the hop, or when it lands
    float lean;        // degrees the screwdriver turns about its tip (see kScrewdriverLean)
};
// Upright on the top screws the screwdriver's handle would stand off the top of the screen: there it leans
// out sideways about its tip, which stays on the screw.
constexpr float kScrewdriverLean = 115;
// The two top screws lean with opposite signs, so that the handle swings to opposite sides; the
// two lower ones stay upright.
constexpr std::array<ScrewOut, 4> kScrewsOut{{{{-3.65f, 3.48f}, true, kScrewdriverLean},
                                             {{3.788f, 3.45f}, true, -kScrewdriverLean},
                                             {{-3.66f, -1.42f}, false, 0},
                                             {{3.8f, -1.41f}, false, 0}}};
// The screwdriver's tip, from its centre (its art is 3.4 tall, the tip 0.07 above the bottom).
constexpr Vec2 kScrewdriverTip{0, -1.63f};
constexpr float kLeanTime = 0.4f;  // done before the turning starts at the end of the hop
// Where the screwdriver stands when it leans `lean` degrees about its tip with that tip where standing at
// `at` upright puts it.
Vec2 leaning(Vec2 at, float lean) { return at + kScrewdriverTip - engine::rotate(kScrewdriverTip, lean); }
constexpr float kUnscrewTime = 3.0f;
constexpr float kTurnSoundDelay = 1.5f;
constexpr Vec2 kScrewFalls{-4.73f, -16.86f};
constexpr Vec2 kScrewdriverOff{-39.66f, -1.53f};

// ---- the cover ----
constexpr std::array<Vec2, 3> kCoverPath{{{1.45f, -0.6f}, {-2.03f, -0.65f}, {48.1f, -0.85f}}};
constexpr Vec2 kPartTrayIn{4.09f, -3.66f};
constexpr int kFirstPartHint = 17;  // hints 17 .. 24 follow the broken parts

// ---- broken parts into the second tray: counts 32 .. 39 ----
constexpr int kFirstPartCount = 32;
// The landing is reached before the part joins the tray, so unlike the later keys' landings it is
// not in the tray's frame.
struct PartOut {
    Vec3 scale;
    Vec2 lands;
};
constexpr std::array<PartOut, 8> kPartsOut{{{{0.6f, 0.6f, 0.6f}, {5.52f, -2.14f}},
                                           {{0.8f, 0.8f, 0.8f}, {5.47f, -2.65f}},
                                           {{1, 1, 1}, {4.23f, -2.61f}},
                                           {{1, 1, 1}, {4.23f, -2.61f}},
                                           {{1, 1, 1}, {2.47f, -2.42f}},
                                           {{1, 1, 1}, {2.12f, -3.42f}},
                                           {{1, 1, 1}, {2.79f, -3.37f}},
                                           {{1, 1, 1}, {4.07f, -2.6f}}}};
constexpr float kPartScaleTime = 1.0f;
constexpr Vec2 kPartTrayAway{47.43f, -1.69f};
constexpr Vec2 kPartHolderIn{4.65f, -3.82f};

// ---- new parts: counts 40 .. 53 ----
constexpr int kFirstNewPartCount = 40;
// Usable as "nothing" because slots start at 0 and the sorting orders in the table are positive.
constexpr int kNone = -1;
enum class PartThen {
    NextPart,     // the next part and its target come on
    BatteryComes, // the holder leaves, the battery comes
    CoverComes,   // the cover comes
    ScrewsCome,   // the screw holder comes
    NextScrew,    // the next screw and its hole come on
    LastScrew,    // the screw holder leaves, the screwdriver comes back
};
// The part a step takes, as a slot of one of the controller's arrays.
struct PartSlot {
    // The array is named twice, as a member pointer to read it and as text to pass to level::slot;
    // the two have to name the same field.
    leptopscene::Refs leptopscene::*field;
    const char* name;
    int slot;
};
constexpr PartSlot new_part(int k) { return {&leptopscene::ChangeParts, "ChangeParts", k}; }
constexpr PartSlot kBattery{&leptopscene::BrokenRepairLeptop, "BrokenRepairLeptop", 1};
constexpr PartSlot kNewCover{&leptopscene::BrokenRepairLeptop, "BrokenRepairLeptop", 2};
constexpr PartSlot new_screw(int k) { return {&leptopscene::nuts, "nuts", 4 + k}; }
// One row per new part, indexed by the count before the drop less 39, or the count after it less
// 40. The row says which object is accepted, where it lands and what opens afterwards.
struct PartIn {
    PartSlot part;           // the one part this step takes; another is refused
    Vec2 lands;
    int order = kNone;       // sorting order of the part
    float scale = 0;         // uniform x, y scale tween (z 1 for the screws); 0 none
    float scale_z = 1;
    int mark_off = kNone;    // nuts slot of a hole mark that goes
    PartThen then = PartThen::NextPart;
    int next = kNone;        // ChangeParts / Colliders / nuts slot that comes on
};
// For example, at count 46 row 7 accepts ChangeParts slot 7. It lands at (-2.92, 1.27) with order
// 32, the count becomes 47, the holder leaves, the battery comes and Colliders slot 4 opens for
// it. The battery's row then opens slot 4 again for the cover.
constexpr std::array<PartIn, 14> kPartsIn{{
    {new_part(0), {-6.36f, 3.74f}, kNone, 0, 1, kNone, PartThen::NextPart, 1},
    {new_part(1), {-1.64f, 3.84f}, kNone, 0, 1, kNone, PartThen::NextPart, 2},
    {new_part(2), {-6.64f, 1.36f}, kNone, 0, 1, kNone, PartThen::NextPart, 3},
    {new_part(3), {-3.96f, 4.32f}, kNone, 0, 1, kNone, PartThen::NextPart, 4},
    {new_part(4), {-3.97f, 2.58f}, kNone, 0, 1, kNone, PartThen::NextPart, 5},
    {new_part(5), {-2.11f, 2.24f}, kNone, 0, 1, kNone, PartThen::NextPart, 6},
    {new_part(6), {-1.19f, 2.24f}, kNone, 0, 1, kNone, PartThen::NextPart, 7},
    {new_part(7), {-2.92f, 1.27f}, 32, 0, 1, kNone, PartThen::BatteryComes, 4},
    {kBattery, {0.1f, -0.66f}, 30, 1, 1, kNone, PartThen::CoverComes, 4},
    {kNewCover, {0.06f, 1.38f}, 38, 1, 1, kNone, PartThen::ScrewsCome, 8},
    {new_screw(0), {-12.04f, 7.46f}, 39, 1.2f, 1, 8, PartThen::NextScrew, 9},
    {new_screw(1), {-2.77f, 7.46f}, 40, 1.2f, 1, 9, PartThen::NextScrew, 10},
    {new_screw(2), {-12.07f, 1.37f}, 41, 1.2f, 1, 10, PartThen::NextScrew, 11},
    {new_screw(3), {-2.76f, 1.4f}, 42, 1.2f, 1, 11, PartThen::LastScrew, 11},
}};
constexpr float kNewPartScaleTime = 1.0f;
constexpr Vec2 kPartHolderAway{42.2f, -3.36f};
// Order of the battery while it waits, on the usual path from part_fitted and on the path through
// checklast; its own row sets 30 once it is dropped.
constexpr int kBatteryOrder = 36, kBatteryOrderByCheck = 33;
constexpr Vec2 kBatteryWaits{4.49f, -3.56f};
constexpr int kPartsFittedOrder = 30;
constexpr int kCoverOrder = 37;
constexpr Vec2 kCoverWaits{4.490002f, -4.08f};
constexpr Vec2 kScrewHolderIn{6.03f, -4.13f};
constexpr Vec2 kScrewHolderAway{30.81f, -3.09f};
constexpr Vec2 kScrewdriverBack{-5.73f, -0.49f};
constexpr int kFirstNewScrewTarget = 12;
// The same object as new_screw(3), which is slot 4 + 3.
constexpr int kLastScrewMark = 7;  // nuts slot of the last new screw

// The count once the eighth new part is in: 39 + 8.
constexpr int kCheckLastParts = 47;

}  // namespace

// The strings given to invoke() in this class are op names registered here, so renaming an op
// means changing both places.
void leptopscene::reflect(engine::Reflector& r) {
    r.field("Tools", Tools);
    r.field("BrokenRepairScreen", BrokenRepairScreen);
    r.field("Leptops", Leptops);
    r.field("BrokenButtons", BrokenButtons);
    r.field("EmptyButtons", EmptyButtons);
    r.field("ChangeButtons", ChangeButtons);
    r.field("nuts", nuts);
    r.field("BrokenRepairLeptop", BrokenRepairLeptop);
    r.field("BrokenPartsInternal", BrokenPartsInternal);
    r.field("ChangeParts", ChangeParts);
    r.field("Colliders", Colliders);
    r.op("RemoveBrokenScreen", [this] { RemoveBrokenScreen(); });
    r.op("RemoveBrokenLeptop", [this] { RemoveBrokenLeptop(); });
    r.op("CheckCleanCounter", [this] { CheckCleanCounter(); });
    r.op("ActivityCompleteparticles", [this] { ActivityCompleteparticles(); });
    r.op("CheckNutsAnimation", [this] { CheckNutsAnimation(); });
    r.op("Soundplay", [this] { Soundplay(); });
    r.op("IndicationOff", [this] { IndicationOff(); });
    r.op("indicationofff", [this] { indicationofff(); });
    r.op("checklast", [this] { checklast(); });
    r.op("OnZoomComplete", [this] { OnZoomComplete(); });
}

void leptopscene::start() {
    // The list is built from the count at the time the callback runs, so what is offered follows
    // the current step.
    level::steps(world()).add(*this, "laptop", [this](level::StepList& out) {
        const int n = level::count(*this);
        out.drops<leptopscene>(drops(), n);
        // Any open slot takes the new part the step names; it goes to the slot the last step opened.
        const int i = n - (kFirstNewPartCount - 1);
        // Row i - 1 is the step just finished, and its next is the slot it opened. At count 39
        // there is no such row and slot 0 is used; at 40, i is 1 and row 0 gives slot 1; at 47, i
        // is 8 and row 7 gives slot 4 for the battery.
        const int slot = i <= 0 ? 0 : i <= static_cast<int>(kPartsIn.size()) ? kPartsIn[static_cast<std::size_t>(i - 1)].next : kNone;
        // Two filters for targets tagged "cap": the part has to be the one the count names, and
        // the target the slot worked out above. With kNone no target matches. The drop itself is
        // looser, as on_trigger_enter checks the part but not which slot it met.
        out.narrow(
            "cap", [this](const GameObject& part) { return is_next_new_part(part); },
            [this, slot](const GameObject&, const GameObject& target) {
                return slot != kNone && &target == level::slot(Colliders, slot, *this, "Colliders");
            });
        out.tap(level::slot(BrokenRepairScreen, 0, *this, "BrokenRepairScreen"), kScreenWindow, n);
        out.tap(level::slot(BrokenRepairLeptop, 0, *this, "BrokenRepairLeptop"), kCoverWindow, n);
    });
}

// The burst and its sound; the op ActivityCompleteparticles wraps it so that it can also be played
// after a delay.
void leptopscene::blast() {
    level::effect(7);
    level::sound("sharpblast");
}

void leptopscene::ActivityCompleteparticles() { blast(); }
void leptopscene::Soundplay() { level::sound("calculatorscrewopen"); }
void leptopscene::IndicationOff() { level::hint(kRubHintFirst, false); }
void leptopscene::indicationofff() { level::hint(kRubHint, false); }
void leptopscene::OnZoomComplete() { level::zoom_complete(); }

// ---- taps ----

void leptopscene::RemoveBrokenScreen() {
    // Taps do nothing while the settings are open.
    if (level::settings_open()) return;
    blast();
    level::hint(0, false);
    GameObject* cracked = level::slot(BrokenRepairScreen, 0, *this, "BrokenRepairScreen");
    level::sound("camerafrontcover");
    StepChain chain(*this);
    level::tap_away(chain, cracked, kCrackedScreenPath, kLegTime);
    // The new screen starts in after the cracked one has flown its three legs, and the hint to fit
    // it waits until it has arrived.
    chain.move(level::slot(BrokenRepairScreen, 1, *this, "BrokenRepairScreen"), kNewScreenWaits, kLegTime)
        .act([] { level::hint(1, true); })
        .run();
}

void leptopscene::RemoveBrokenLeptop() {
    // Holds at count 31 alone, when the fourth old screw is out and no part has been taken yet.
    // The first part makes it 32, and from then on a tap is ignored.
    if (level::settings_open() || !kCoverWindow.holds(level::count(*this))) return;
    level::sound("sharpblast");
    level::effect(7);
    level::hint(0, false);
    level::sound("camerafrontcover");
    StepChain chain(*this);
    for (Vec2 leg : kCoverPath) chain.move(level::slot(BrokenRepairLeptop, 0, *this, "BrokenRepairLeptop"), leg, kLegTime);
    // The tray waits for the cover's three legs of 0.5 s, then takes 1 s to arrive.
    chain.move(level::slot(Tools, 4, *this, "Tools"), kPartTrayIn, 1.0f)
        .act([this] {
            // The tray takes parts once it is here, not while it waits out of sight.
            level::set_box_collider(level::slot(Tools, 4, *this, "Tools"), true);
            // A second tap restarts the flight; if a part went in meanwhile its end opens nothing again.
            if (level::count(*this) >= kFirstPartCount) return;
            level::set_box_collider(level::slot(BrokenPartsInternal, 0, *this, "BrokenPartsInternal"), true);
            level::hint(kFirstPartHint, true);
        })
        .run();
}

// ---- drops ----

std::span<const level::Drop<leptopscene>> leptopscene::drops() {
    using Self = leptopscene;
    constexpr auto item = &level::consume_as<Itemdrag>;
    constexpr auto tray_item = &level::consume_as<itemdrag2>;
    // Each row gives the dragged part's tag, the target's tag, the handler and the counts it is
    // valid for. The cloth's row has no consume function, as one cloth has to wipe all six spots.
    // "newbutton" appears in three rows, told apart by the target's tag and by windows that do not
    // overlap.
    static constexpr std::array<level::Drop<Self>, 17> kDrops{{
        {"brokebuttons", "dust", &Self::screen_fitted, true, item, kScreenWindow},
        {"cloth", "dust", &Self::dust_wiped, false, nullptr, kDustWindow},
        {"cells", "tray", &Self::key_into_tray, true, tray_item, kKeysOutWindow},
        {"newbutton", "brokebuttons", &Self::key_fitted_by_count, true, item, kKeysInWindow},
        {"tool1", "nut1", &Self::screw_undone, true, item, kScrewsOutWindow},
        {"newbutton", "tray", &Self::part_into_tray, true, tray_item, kPartsOutWindow},
        {"newbutton", "cap", &Self::part_fitted, true, item, kPartsInWindow},
        {kKeySockets[0].key, kKeySockets[0].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[1].key, kKeySockets[1].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[2].key, kKeySockets[2].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[3].key, kKeySockets[3].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[4].key, kKeySockets[4].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[5].key, kKeySockets[5].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[6].key, kKeySockets[6].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[7].key, kKeySockets[7].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[8].key, kKeySockets[8].socket, &Self::key_fitted, true, item, kKeysInWindow},
        {kKeySockets[9].key, kKeySockets[9].socket, &Self::key_fitted, true, item, kKeysInWindow},
    }};
    return kDrops;
}

// This object is the target and other is the part dragged onto it. The check for "cap" comes
// before the dispatch, so a refused part leaves the count alone.
void leptopscene::on_trigger_enter(engine::Collider2D& other) {
    // The new parts share a tag and any open slot fits them: each step takes only the part it names.
    if (object().compare_tag("cap") && !is_next_new_part(other.object())) return;
    // The count is read before the handler raises it, which is why the windows are written as
    // counts before the drop.
    level::dispatch_drop(*this, drops(), other, level::count(*this));
}

void leptopscene::screen_fitted(GameObject& screen) {
    level::settle(&screen);
    // The slot takes one screen; the cloth that comes later must not count it as a dust spot.
    level::set_box_collider(&object(), false);
    level::sound("allfixingitembacksound");
    level::hint(1, false);
    // Here the count goes up after the landing, not at the drop. During the hop it is still 0, and
    // the switched-off collider above keeps the slot from taking anything more.
    StepChain(*this)
        .jump(&screen, kNewScreenLands, kJumpPower, kJumps, kJumpTime)
        .act([this] {
            level::advance(*this);
            invoke("CheckCleanCounter", kCheckDelay);
        })
        .run();
}

// Takes 0.2 off the spot's alpha per contact and counts the spot once, when nothing is left of it.
void leptopscene::dust_wiped(GameObject&) {
    level::sound("clean");
    const float a = level::alpha(&object());
    const float e = a - kWipe;  // single precision: five wipes of a full spot leave a trace
    level::fade(object(), e, kWipeTime);
    // A spot that starts at 1 is just above 0 after five wipes, so the sixth one finishes it, with
    // a target near -0.2. Until then the collider stays on and the count does not move.
    if (e > 0) return;
    level::set_box_collider(&object(), false);
    level::advance(*this);
    invoke("CheckCleanCounter", kCheckDelay);
}

// Runs a second after the screen lands and after each finished dust spot. At counts 2 to 6 the
// screen's gate has already fired and the dust's is not reached, so it returns without doing
// anything.
void leptopscene::CheckCleanCounter() {
    const int n = level::count(*this);
    const bool dusted = level::gate(*this, kDustGate, n, kDustDoneCount);
    // The dust is tested first and rules the screen out, so one call cannot start both sequences.
    const bool screen = !dusted && level::gate(*this, kScreenGate, n, kScreenCount);
    if (!screen && !dusted) return;
    blast();
    GameObject* cloth = level::slot(Tools, 0, *this, "Tools");
    StepChain chain(*this);
    chain.move(cloth, kClothAway, 1.0f);
    if (screen) {
        // The laptop views are swapped between the cloth's two moves, while it is away from the
        // screen; it then comes back ready for the dust.
        chain.act([this] {
                 level::set_active(level::slot(Leptops, 0, *this, "Leptops"), false);
                 level::set_active(level::slot(Leptops, 1, *this, "Leptops"), true);
             })
            .move(cloth, kClothIn, 1.0f)
            .act([this] {
                level::hint(kRubHint, true);
                level::hint(kRubHintFirst, true);
                invoke("IndicationOff", kRubHintTime);
                invoke("indicationofff", kRubHintTime);
            });
    } else {
        // The cloth's last use: it is switched off once it has flown out, and the tray for the
        // broken keys takes its place.
        chain.act([cloth = level::keep(cloth)] { level::set_active(cloth.get(), false); })
            .move(level::slot(Tools, 1, *this, "Tools"), kKeyTrayIn, 1.0f)
            .act([this] {
                // The tray takes keys once it is here, not while it waits out of sight.
                level::set_box_collider(level::slot(Tools, 1, *this, "Tools"), true);
                level::hint(kKeyHint, true);
            })
            .zoom(kKeysZoom, kZoomTime);
    }
    chain.run();
}

// The copy running this sits on the tray, so object() is the tray and key is the broken key
// dropped on it.
void leptopscene::key_into_tray(GameObject& key) {
    level::settle(&key);
    level::sound("itemplaceintray");
    invoke("ActivityCompleteparticles", kParticlesDelay);
    // The count goes from 7 to 8 for the first key, giving i = 0, and from 16 to 17 for the tenth,
    // giving i = 9.
    const int i = level::advance(*this) - kFirstKeyCount;
    if (i < 0 || i >= static_cast<int>(kKeyTrayLandings.size())) return;

    level::hint(kKeyHint + i, false);
    if (i == 1) level::hint(kKeyHint, false);
    // This has to happen before the hop, because the landings from the second on are in the tray's
    // frame. The first key hops to a point beside the tray and joins it in the step below.
    if (i > 0) level::reparent(key, object());
    StepChain chain(*this);
    chain.jump(&key, kKeyTrayLandings[static_cast<std::size_t>(i)], kJumpPower, kJumps, kJumpTime);
    if (i == 0)
        chain.act([this, k = key.ref()] {
            // The key is held as a reference and looked up again, since this runs after the hop
            // and the object may be gone by then.
            if (GameObject* o = k.get()) level::reparent(*o, object());
        });
    // The next broken key opens when this one has landed, so the keys come out in the order of
    // BrokenButtons. The tenth has no successor and brings in the holder of new keys instead.
    if (i + 1 < static_cast<int>(kKeyTrayLandings.size())) {
        chain.act([this, i] {
            level::set_box_collider(level::slot(BrokenButtons, i + 1, *this, "BrokenButtons"), true);
            level::hint(kKeyHint + i + 1, true);
            if (i == 0) level::hint(kKeyHint, false);
        });
    } else {
        chain.move(level::slot(Tools, 1, *this, "Tools"), kToolsOffRight, kKeyTrayAwayTime)
            .move(level::slot(Tools, 2, *this, "Tools"), kKeyHolderIn, 1.0f)
            .act([this] {
                // The sockets and new keys open together once the holder is in place. The player
                // may then fit them in any order, as key_fitted matches by tag.
                for (const auto& o : EmptyButtons) level::set_box_collider(o.get(), true);
                for (const auto& o : ChangeButtons) level::set_box_collider(o.get(), true);
            });
    }
    chain.run();
}

void leptopscene::key_fitted(GameObject& key) {
    // Looks up the same tag pair that the dispatch matched, this time for the landing point and
    // the slot to open.
    const auto row = std::find_if(kKeySockets.begin(), kKeySockets.end(), [&](const KeySocket& s) {
        return key.compare_tag(s.key) && object().compare_tag(s.socket);
    });
    if (row == kKeySockets.end()) return;
    // In for good: the landings below switch fitted keys' colliders back on.
    level::settle(&key);
    level::sound("allfixingitembacksound");
    invoke("ActivityCompleteparticles", kParticlesDelay);
    // Raised at the drop, so a second key dropped while this one is in the air gets its own count.
    level::advance(*this);
    level::reparent(key, object());
    level::set_sorting_order(&key, kFittedKeyOrder);
    StepChain(*this)
        .jump(&key, row->lands, kJumpPower, kJumps, kJumpTime)
        .act([this, k = row->slot] {
            level::set_box_collider(level::slot(EmptyButtons, k, *this, "EmptyButtons"), true);
            level::set_box_collider(level::slot(ChangeButtons, k, *this, "ChangeButtons"), true);
            // If the ninth and tenth keys are both in the air, the count is already 27 when the
            // first of them lands, and that landing ends the stage. The second landing finds the
            // gate used, and 27 is below 47, so it does nothing.
            checklast();
        })
        .run();
}

// The variant for sockets tagged "brokebuttons", which take any new key: the landing comes from
// the count, not from the pair of tags.
void leptopscene::key_fitted_by_count(GameObject& key) {
    level::settle(&key);
    invoke("ActivityCompleteparticles", 1.0f);
    const int i = level::advance(*this) - kFirstKeyByCount;
    level::set_box_collider(&object(), false);
    if (i < 0 || i >= static_cast<int>(kKeyByCountLandings.size())) return;

    level::reparent(key, object());
    StepChain chain(*this);
    chain.jump(&key, kKeyByCountLandings[static_cast<std::size_t>(i)], kJumpPower, kJumps, kJumpTime);
    // i runs from 0 to 9. After the key with i = 8 the last pair, slot 9, opens; i = 9 is count 27
    // and ends the stage. The gate is the one checklast uses, so the two ways of fitting keys
    // cannot both end it.
    if (i + kFirstKeyByCount < kKeysDoneCount)
        chain.act([this, k = i + 1] {
            level::set_box_collider(level::slot(EmptyButtons, k, *this, "EmptyButtons"), true);
            level::set_box_collider(level::slot(ChangeButtons, k, *this, "ChangeButtons"), true);
        });
    else
        chain.act([this] {
            if (level::gate(*this, kKeysGate, level::count(*this), kKeysDoneCount)) keys_done(false);
        });
    chain.run();
}

// Called after each landing in key_fitted. The keys' gate comes first; the battery's is tried when
// that one does not fire, and needs a count of 47, which means the eight new parts are in.
void leptopscene::checklast() {
    // Two keys landing together, or a key landing after the count has gone on, see the keys done once.
    const int n = level::count(*this);
    if (level::gate(*this, kKeysGate, n, kKeysDoneCount)) {
        keys_done(true);
    } else if (level::gate(*this, kBatteryGate, n, kCheckLastParts)) {
        GameObject* battery = level::slot(BrokenRepairLeptop, 1, *this, "BrokenRepairLeptop");
        StepChain(*this)
            .move(level::slot(Tools, 5, *this, "Tools"), kPartHolderAway, 1.0f)
            .act([b = level::keep(battery)] { level::set_sorting_order(b.get(), kBatteryOrderByCheck); })
            .move(battery, kBatteryWaits, 1.0f)
            .act([this] { level::set_box_collider(level::slot(Colliders, 4, *this, "Colliders"), true); })
            .run();
    }
}

// Ends the key stage: the holder leaves, the view changes to the third of Leptops, and the
// screwdriver comes in with the first screw's hint. checklast asks for the zoom,
// key_fitted_by_count does not.
void leptopscene::keys_done(bool zoom_out) {
    StepChain chain(*this);
    chain.move(level::slot(Tools, 2, *this, "Tools"), kToolsOffRight, kKeyHolderAwayTime)
        .act([this] {
            level::set_active(level::slot(Leptops, 1, *this, "Leptops"), false);
            level::set_active(level::slot(Leptops, 2, *this, "Leptops"), true);
        })
        .move(level::slot(Tools, 3, *this, "Tools"), kScrewdriverWaits, kScrewdriverInTime)
        .act([] { level::hint(kFirstScrewHint, true); });
    if (zoom_out) chain.zoom(kUndersideZoom, kZoomTime);
    chain.run();
}

// ---- screws out ----

void leptopscene::screw_undone(GameObject& screwdriver) {
    // 28 after the first screw gives row 0, 31 after the fourth gives row 3. The screwdriver is
    // not settled like the keys and parts, because it has to go back and be used again.
    const int i = level::advance(*this) - kFirstScrewCount;
    if (i < 0 || i >= static_cast<int>(kScrewsOut.size())) return;
    const ScrewOut& s = kScrewsOut[static_cast<std::size_t>(i)];
    if (s.sound_first) level::sound("calculatorscrewopen");
    level::hint(kFirstScrewHint + i, false);
    StepChain chain(*this);
    // The lean and the hop run together and keep the tip on its spot. For the first screw the tip
    // ends at (-3.65, 1.85) with or without the lean, while the centre comes down from y 3.48 to
    // about 1.16.
    chain.rotate_local(&screwdriver, s.lean, kLeanTime)
        .alongside()
        .jump(&screwdriver, leaning(s.screwdriver_at, s.lean), kJumpPower, kJumps, kJumpTime);
    if (!s.sound_first) chain.act([] { level::sound("calculatorscrewopen"); });
    // The turning starts once the screwdriver is on the screw. Both animators run for 3 s, with
    // the sound played again halfway, until CheckNutsAnimation stops them; the screw's collider
    // goes off so it cannot be undone twice.
    chain.act([this, d = screwdriver.ref()] {
             level::set_animator(d.get(), true);
             level::set_animator(&object(), true);
             level::set_box_collider(&object(), false);
             invoke("CheckNutsAnimation", kUnscrewTime);
             invoke("Soundplay", kTurnSoundDelay);
         })
        .run();
}

// Ends the turning that screw_undone started: the screw falls, the screwdriver hops back upright
// and the next screw opens.
void leptopscene::CheckNutsAnimation() {
    level::stop_sound("calculatorscrewopen");
    level::sound("camerascrewfalling");
    invoke("ActivityCompleteparticles", kParticlesDelay);
    // The screw is found from the count again, so this relies on the count not having moved in the
    // 3 s since the drop.
    const int k = level::count(*this) - kFirstScrewCount;
    constexpr int last = static_cast<int>(kScrewsOut.size()) - 1;
    if (k < 0 || k > last) return;

    GameObject* screwdriver = level::slot(Tools, 3, *this, "Tools");
    GameObject* screw = level::slot(nuts, k, *this, "nuts");
    // The limit keeps the index at 3 after the fourth screw, since slots 4 to 7 of nuts are the
    // new screws.
    level::set_box_collider(level::slot(nuts, std::min(k + 1, last), *this, "nuts"), true);
    // Both animators stop before the hops move the same two objects.
    level::set_animator(screwdriver, false);
    level::set_animator(screw, false);
    StepChain(*this)
        .jump(screw, kScrewFalls, kJumpPower, kJumps, kJumpTime)
        .alongside()
        .rotate_local(screwdriver, 0, kLeanTime)
        .alongside()
        .jump(screwdriver, k < last ? kScrewdriverWaits : kScrewdriverOff, kJumpPower, kJumps, kJumpTime)
        .act([this, k, d = level::keep(screwdriver)] {
            // The screwdriver can be used again once it is back, and the next hint or the cover's
            // collider waits for that too. After the fourth screw it has left the screen and the
            // cover can be tapped.
            level::set_box_collider(d.get(), true);
            if (k < last)
                level::hint(kFirstScrewHint + k + 1, true);
            else
                level::set_box_collider(level::slot(BrokenRepairLeptop, 0, *this, "BrokenRepairLeptop"), true);
        })
        .run();
}

// ---- broken parts out ----

void leptopscene::part_into_tray(GameObject& part) {
    // In the tray for good, though the last landing switches the last part's collider on again.
    level::settle(&part);
    level::sound("itemplaceintray");
    invoke("ActivityCompleteparticles", kParticlesDelay);
    // The first part brings the count from 31 to 32, so i is 0; the eighth brings it to 39, so i
    // is 7.
    const int i = level::advance(*this) - kFirstPartCount;
    const int last = static_cast<int>(kPartsOut.size()) - 1;
    if (i < 0 || i > last) return;
    const PartOut& p = kPartsOut[static_cast<std::size_t>(i)];

    level::hint(kFirstPartHint + i, false);
    StepChain chain(*this);
    chain.scale(&part, p.scale, kPartScaleTime)
        .alongside()
        .jump(&part, p.lands, kJumpPower, kJumps, kJumpTime)
        .act([this, i, last, k = part.ref()] {
            // Opens the next part after this one has landed; with i = 7 the limit points back at
            // the same part instead of past the end.
            level::set_box_collider(level::slot(BrokenPartsInternal, std::min(i + 1, last), *this, "BrokenPartsInternal"), true);
            if (GameObject* o = k.get()) level::reparent(*o, object());
            if (i < last) level::hint(kFirstPartHint + i + 1, true);
        });
    // After the eighth part the tray leaves before the holder with the new parts comes in, as both
    // use the same corner of the screen.
    if (i == last)
        chain.move(level::slot(Tools, 4, *this, "Tools"), kPartTrayAway, 1.0f)
            .move(level::slot(Tools, 5, *this, "Tools"), kPartHolderIn, 1.0f)
            .act([this] {
                // Opens the whole array at once, so for targets tagged "cap" it is the part check
                // in on_trigger_enter that keeps the new parts in order.
                for (const auto& o : Colliders) level::set_box_collider(o.get(), true);
            });
    chain.run();
}

// ---- new parts in ----

bool leptopscene::is_next_new_part(const GameObject& part) const {
    // Uses the count before the drop: 39 names row 0, the first new part, and 52 names row 13, the
    // fourth new screw. Outside that range no part is accepted.
    const int i = level::count(*this) - (kFirstNewPartCount - 1);
    if (i < 0 || i >= static_cast<int>(kPartsIn.size())) return false;
    const PartSlot& p = kPartsIn[static_cast<std::size_t>(i)].part;
    // Compares the object itself, not its tag, since the new parts share one tag.
    return level::slot(this->*p.field, p.slot, *this, p.name) == &part;
}

void leptopscene::part_fitted(GameObject& part) {
    // Fitted for good: the new screws' steps switch the fitted screws' colliders on again.
    level::settle(&part);
    level::sound("allfixingitembacksound");
    invoke("ActivityCompleteparticles", kParticlesDelay);
    // After the count has gone up the same row is found by subtracting 40: a part accepted at 39
    // makes it 40, which is row 0 in both places.
    const int i = level::advance(*this) - kFirstNewPartCount;
    if (i < 0 || i >= static_cast<int>(kPartsIn.size())) return;
    const PartIn& p = kPartsIn[static_cast<std::size_t>(i)];

    if (p.order != kNone) level::set_sorting_order(&part, p.order);
    // The hole mark goes as soon as the screw is dropped, before it lands.
    if (p.mark_off != kNone) level::set_active(level::slot(nuts, p.mark_off, *this, "nuts"), false);
    StepChain chain(*this);
    if (p.scale > 0) chain.scale(&part, {p.scale, p.scale, p.scale_z}, kNewPartScaleTime).alongside();
    chain.jump(&part, p.lands, kJumpPower, kJumps, kJumpTime).act([this, k = part.ref()] {
        // The used slot closes here, before the steps added below open the next one. The order
        // matters when both are the same slot: the battery's landing closes Colliders slot 4, and
        // a later step opens it again for the cover.
        level::set_box_collider(&object(), false);
        if (GameObject* o = k.get()) level::reparent(*o, object());
    });

    // What follows is added to the same chain, so nothing opens before the part has landed.
    switch (p.then) {
        case PartThen::NextPart:
            chain.act([this, slot = p.next] {
                level::set_box_collider(level::slot(ChangeParts, slot, *this, "ChangeParts"), true);
                level::set_box_collider(level::slot(Colliders, slot, *this, "Colliders"), true);
            });
            break;
        case PartThen::BatteryComes:
        case PartThen::CoverComes: {
            const bool battery = p.then == PartThen::BatteryComes;
            GameObject* next = level::slot(BrokenRepairLeptop, battery ? 1 : 2, *this, "BrokenRepairLeptop");
            // The battery and the cover arrive in the same way: the holder goes out, the next
            // piece gets its waiting order, moves in, and its target opens last.
            chain.move(level::slot(Tools, 5, *this, "Tools"), kPartHolderAway, 1.0f)
                .act([battery, n = level::keep(next)] {
                    level::set_sorting_order(n.get(), battery ? kBatteryOrder : kCoverOrder);
                })
                .move(next, battery ? kBatteryWaits : kCoverWaits, 1.0f)
                .act([this, battery, slot = p.next] {
                    // When the battery has arrived the eight new parts all drop to order 30,
                    // including the last one, which its row had put at 32.
                    if (battery)
                        for (const auto& o : ChangeParts) level::set_sorting_order(o.get(), kPartsFittedOrder);
                    level::set_box_collider(level::slot(Colliders, slot, *this, "Colliders"), true);
                });
            break;
        }
        case PartThen::ScrewsCome:
            // The new screws' holder has to be in place before Colliders slot 8 opens for the
            // first screw.
            chain.move(level::slot(Tools, 6, *this, "Tools"), kScrewHolderIn, 1.0f).act([this, slot = p.next] {
                level::set_box_collider(level::slot(Colliders, slot, *this, "Colliders"), true);
            });
            break;
        case PartThen::NextScrew:
            chain.act([this, slot = p.next] {
                level::set_box_collider(level::slot(Colliders, slot, *this, "Colliders"), true);
                // The new screws are slots 4 to 7 of nuts and their targets slots 8 to 11 of
                // Colliders, so the difference is 4: target 9 goes with screw 5.
                level::set_box_collider(level::slot(nuts, slot - 4, *this, "nuts"), true);
            });
            break;
        case PartThen::LastScrew:
            chain.act([this, slot = p.next] {
                     level::set_box_collider(level::slot(Colliders, slot, *this, "Colliders"), true);
                     level::set_box_collider(level::slot(nuts, kLastScrewMark, *this, "nuts"), true);
                 })
                .move(level::slot(Tools, 6, *this, "Tools"), kScrewHolderAway, 1.0f)
                .move(level::slot(Tools, 3, *this, "Tools"), kScrewdriverBack, 1.0f)
                .act([this] { level::set_box_collider(level::slot(Colliders, kFirstNewScrewTarget, *this, "Colliders"), true); });
            break;
    }
    chain.run();
}

}  // namespace game
