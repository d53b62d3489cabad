/*
 * Runs the stage as a chain of drops and timed moves, steered by two level counts. The rubbing
 * hook reads the mask count and shifts the work to the next mask; after the fourth it brings the
 * tray. From there a trigger goes through the drop table, which picks a handler by tags and key
 * count; the handler raises the count, starts the hop, and the end of the hop switches on the
 * collider of the next key. Counts 0 to 6 take broken keys, 7 to 13 new ones, and 14 ends the
 * stage.
 */
#include "levels/calculator/brokenbuttons.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"
#include "game/tools/itemdrag2.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// The calculator's counts of keys (out, then in) and of cleaned masks; stages by its numbering.
constexpr std::string_view kKeysCount = "keys";
constexpr std::string_view kMasksCount = "masks";
constexpr int kStagePanel = 1;
constexpr int kNextStagePanel = 2;

enum ItemSlot : int { kTray = 0, kKeyBox = 1, kCleaningTool = 2 };
// The cleaning tool, the tray and the key box take turns at this one place, so each must have left
// before the next comes in.
constexpr Vec2 kItemIn{4.3f, -4.1f};
constexpr float kMoveTime = 1.0f;
constexpr Vec2 kCleaningToolGone{22.58f, -2.66f};
constexpr Vec2 kTrayGone{29.87f, -2.75f};
constexpr float kCleanHintTime = 4.0f;
constexpr int kCleanHint = 26;

constexpr float kJumpPower = 1.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;

// Mask k cleaned (maskcount k + 1): mask k off, the next one on, and the rubbing area moves with it.
constexpr int kLastMaskCount = 4;
constexpr int kMasksDoneEffect = 2;

// Where the k-th broken key lands in the tray.
constexpr std::array<Vec3, 7> targetPositions{{{5.74f, -3.54f, 0},
                                               {4.79f, -3.56f, 0},
                                               {3.83f, -3.57f, 0},
                                               {2.96f, -3.57f, 0},
                                               {5.68f, -4.22973f, 0},
                                               {4.16f, -4.22f, 0},
                                               {4.37f, -4.03f, 0}}};
// Also the count at which the new keys begin: a changed number of landings moves the count of
// every new-key row in drops() with it.
constexpr int kKeys = static_cast<int>(targetPositions.size());
constexpr int kFirstKeyHint = 6;  // hint 6 + k points at broken key k
constexpr int kInTrayOrder = 2;
constexpr int kLastKeyOrder = 3;
constexpr float kLastKeyTurn = 90;
constexpr Vec3 kLastKeyScale{0.8f, 0.8f, 0};
constexpr float kLastKeyTime = 0.5f;

// A new key and the slot it fits, with where it lands (local to the key box).
struct KeySlot {
    std::string_view key, slot;
    Vec2 lands;
};
// key_in finds its row by the key's tag and then uses the row's index for Newbutton as well, so
// the rows must stand in the same order as that list. Row 2, "three", leads on to Newbutton[3].
constexpr std::array<KeySlot, 7> kKeySlots{{{"one", "empty", {-3.47f, 6.6f}},
                                            {"two", "empty1", {-3.46f, 5.12f}},
                                            {"three", "empty2", {-4.74f, 3.67f}},
                                            {"four", "empty3", {-6.059f, 6.6f}},
                                            {"five", "empty4", {-7.33f, 5.11f}},
                                            {"six", "empty5", {-7.94f, 2.19f}},
                                            {"seven", "empty6", {-1.2f, 4.58f}}}};
constexpr Vec3 kTallKeyScale{1.1f, 1.1f, 0};
constexpr float kTallKeyTime = 0.5f;
// Seven keys out plus seven in, since both halves of the stage raise the same count.
constexpr int kAllKeysInCount = 14;

constexpr int kStageDoneHint = 13;
constexpr float kStageDoneHintTime = 4.0f;

}  // namespace

// The op names are the strings that start(), key_in() and the timed calls pass to on_mask and
// invoke, so a renamed op must be renamed there too.
void brokenbuttons::reflect(engine::Reflector& r) {
    r.field("Brokenbutton", Brokenbutton);
    r.field("Newbutton", Newbutton);
    r.field("Items", Items);
    r.field("Emptybutton", Emptybutton);
    r.field("actvity", actvity);
    r.field("Masks", Masks);
    r.field("colliders", colliders);
    r.op("MaskActiveAfterActivity", [this] { MaskActiveAfterActivity(); });
    r.op("cleanindicationtextoff", [this] { cleanindicationtextoff(); });
    r.op("checklast", [this] { checklast(); });
    r.op("IndicationOff", [this] { IndicationOff(); });
}

// There is one particle system for the whole component, so it is moved to the object before it
// plays. With none set, the call logs that and does nothing else.
void brokenbuttons::sparkle_at(const engine::GameObject& o) const {
    auto* p = actvity.get();
    if (!p) {
        engine::Log::missing("brokenbuttons on " + object().path() + ": actvity is missing");
        return;
    }
    p->object().set_position(o.position());
    p->play();
}

// The step list is handed over as a function, so the key count is read when the list is built and
// not once at start. The cleaning tool then slides in.
void brokenbuttons::start() {
    level::on_mask(*this, kStagePanel, "MaskActiveAfterActivity");
    level::steps(world()).add(*this, "calculator keys", [this](level::StepList& out) {
        out.drops<brokenbuttons>(drops(), level::count(*this, kKeysCount));
        out.rubs(Masks);
    });
    StepChain(*this)
        .move(level::slot(Items, kCleaningTool, *this, "Items"), kItemIn, kMoveTime)
        .act([this] {
            // The first rubbing area comes on when the tool has arrived, so mask 0 can't be rubbed
            // while the tool is still on its way.
            level::set_active(level::slot(colliders, 0, *this, "colliders"), true);
            invoke("cleanindicationtextoff", kCleanHintTime);
        })
        .run();
}

void brokenbuttons::cleanindicationtextoff() { level::hint(kCleanHint, false); }

// ---- masks ----

void brokenbuttons::set_mask(int slot, bool on) const { level::set_mask(level::slot(Masks, slot, *this, "Masks"), on); }

// Works from the count after the cleaned mask. At n = 2, mask 1 and area 1 go off while mask 2 and
// area 2 come on. At n = 4 there is no next mask, so the last pair goes off and the tray is sent
// for.
void brokenbuttons::MaskActiveAfterActivity() {
    const int n = level::count(*this, kMasksCount);
    if (n >= 1 && n < kLastMaskCount) {
        set_mask(n - 1, false);
        set_mask(n, true);
        level::set_active(level::slot(colliders, n - 1, *this, "colliders"), false);
        level::set_active(level::slot(colliders, n, *this, "colliders"), true);
        return;
    }
    // The last stage carries the same count on from 5 to 8, and those values must do nothing here;
    // nor must 0.
    if (n != kLastMaskCount) return;
    level::set_active(level::slot(colliders, n - 1, *this, "colliders"), false);
    level::sound("confetti");
    level::effect(kMasksDoneEffect);
    set_mask(n - 1, false);
    engine::GameObject* tool = level::slot(Items, kCleaningTool, *this, "Items");
    // The steps run one after another: the tool leaves and is hidden, then the tray takes its
    // place, and the first broken key can be pulled once there is a tray to drop it in.
    StepChain(*this)
        .move(tool, kCleaningToolGone, kMoveTime)
        .act([tool = level::keep(tool)] { level::set_active(tool.get(), false); })
        .move(level::slot(Items, kTray, *this, "Items"), kItemIn, kMoveTime)
        .act([this] {
            level::set_box_collider(level::slot(Brokenbutton, 0, *this, "Brokenbutton"), true);
            level::hint(kFirstKeyHint, true);
        })
        .run();
}

// ---- drops ----

std::span<const level::Drop<brokenbuttons>> brokenbuttons::drops() {
    using level::at_count;
    // One row serves all seven broken keys, at counts 0 to 6. The new keys get one count each, so
    // "three" fits at count 9 alone, which keeps them in order. The table is static because the
    // returned span points into it.
    static constexpr std::array<level::Drop<brokenbuttons>, 8> kDrops{{
        {"brokebuttons", "tray", &brokenbuttons::key_out, false, nullptr, {0, kKeys - 1}},
        {"one", "empty", &brokenbuttons::key_in, false, nullptr, at_count(kKeys)},
        {"two", "empty1", &brokenbuttons::key_in, false, nullptr, at_count(kKeys + 1)},
        {"three", "empty2", &brokenbuttons::key_in, false, nullptr, at_count(kKeys + 2)},
        {"four", "empty3", &brokenbuttons::key_in, false, nullptr, at_count(kKeys + 3)},
        {"five", "empty4", &brokenbuttons::key_in, false, nullptr, at_count(kKeys + 4)},
        {"six", "empty5", &brokenbuttons::key_in, false, nullptr, at_count(kKeys + 5)},
        {"seven", "empty6", &brokenbuttons::key_in, false, nullptr, at_count(kKeys + 6)},
    }};
    return kDrops;
}

// Matches against the same table that start() publishes as steps. The handlers raise the count
// themselves, which is what moves the table on to its next row.
void brokenbuttons::on_trigger_enter(engine::Collider2D& other) {
    // By brokebutton before the drop: the seven broken keys out, then the new keys in slot order.
    level::dispatch_drop(*this, drops(), other, level::count(*this, kKeysCount));
}

// Runs on the tray's copy. The count goes up as soon as the key is taken, while the next key's
// collider waits for the end of the hop.
void brokenbuttons::key_out(engine::GameObject& key) {
    engine::Log::info("BrokenButton");
    if (!level::consume_as<itemdrag2>(key)) return;
    level::settle(&key);
    level::sound("calculatorbuttonout");
    const int k = level::advance(*this, kKeysCount);
    // Keeps k - 1 inside targetPositions, whose indexes are 0 to 6.
    if (k < 1 || k > kKeys) return;

    StepChain(*this)
        .jump(&key, {targetPositions[k - 1].x, targetPositions[k - 1].y}, kJumpPower, kJumps, kJumpTime)
        .act([this, key = key.ref()] {
            // The key is held by reference across the hop and looked up again here, as it may be
            // gone by then.
            level::set_sorting_order(key.get(), kInTrayOrder);
            // The next key, read when the hop ends; after the last one there is none.
            const int n = level::count(*this, kKeysCount);
            // The count is also the index of the next key: after the third drop it is 3, and
            // Brokenbutton[3] is the fourth key. After the seventh it is 7, past the end of a list
            // of seven, and nothing is switched on.
            if (n >= 0 && n < static_cast<int>(Brokenbutton.size()))
                level::set_box_collider(level::slot(Brokenbutton, n, *this, "Brokenbutton"), true);
            if (engine::GameObject* o = key.get()) sparkle_at(*o);
            level::sound("confetti");
            // With n = 3, hint 8 goes off and hint 9 comes on. The seventh key has no successor,
            // so its hint 12 is ended further down instead.
            if (n >= 1 && n < kKeys) {
                level::hint(kFirstKeyHint + n - 1, false);
                level::hint(kFirstKeyHint + n, true);
            }
        })
        .run();

    if (k != kKeys) return;
    engine::Log::info("Counter7");
    level::hint(kFirstKeyHint + kKeys - 1, false);
    level::set_sorting_order(&key, kLastKeyOrder);
    // A second chain, started without waiting for the hop: the last key turns and shrinks while it
    // flies, and keys_away follows when both are done.
    StepChain(*this)
        .rotate(&key, kLastKeyTurn, kLastKeyTime)
        .alongside()
        .scale(&key, kLastKeyScale, kLastKeyTime)
        .act([this] { keys_away(); })
        .run();
}

void brokenbuttons::keys_away() {
    engine::GameObject& tray = object();
    // The keys become children of the tray, so that moving the tray carries them off.
    for (const auto& b : Brokenbutton)
        if (engine::GameObject* key = b.get()) level::reparent(*key, tray);
    // The size test keeps index 6 inside a list that was filled with fewer keys.
    engine::GameObject* last = Brokenbutton.size() >= static_cast<std::size_t>(kKeys) ? Brokenbutton[kKeys - 1].get()
                                                                                         : nullptr;
    // The tray goes first because the key box comes to the same spot.
    StepChain(*this)
        .move(&tray, kTrayGone, kMoveTime)
        .move(level::slot(Items, kKeyBox, *this, "Items"), kItemIn, kMoveTime)
        .act([this, last = level::keep(last)] {
            if (engine::GameObject* o = last.get()) sparkle_at(*o);
            // New keys come on one by one, but the slots all at once: the count in the drop table
            // decides which slot takes the next key.
            level::set_box_collider(level::slot(Newbutton, 0, *this, "Newbutton"), true);
            for (const auto& slot : Emptybutton) level::set_box_collider(slot.get(), true);
        })
        .run();
}

// Runs on the copy of the slot that was hit. The landing and the next key follow from the key's
// tag, so the raised count is not read back here. It takes an Itemdrag, where key_out takes an
// itemdrag2.
void brokenbuttons::key_in(engine::GameObject& key) {
    engine::Log::info("BrokenButton");
    if (!level::consume_as<Itemdrag>(key)) return;
    level::settle(&key);
    // Stops at the first row with the key's tag, or at the table's size when there is none.
    int n = 0;
    while (n < static_cast<int>(kKeySlots.size()) && !key.compare_tag(kKeySlots[static_cast<std::size_t>(n)].key)) ++n;
    // Leaves before the sound and the count, so a key with an unknown tag doesn't move the stage
    // on.
    if (n == static_cast<int>(kKeySlots.size())) return;
    const KeySlot& fit = kKeySlots[static_cast<std::size_t>(n)];

    level::sound("calculatorbuttonreturn");
    level::advance(*this, kKeysCount);
    // The seventh row has no next key, and its key is also stretched and turned upright when it
    // lands.
    const bool tall = n == static_cast<int>(kKeySlots.size()) - 1;
    StepChain(*this)
        .jump(&key, fit.lands, kJumpPower, kJumps, kJumpTime)
        .act([this, key = key.ref(), n, tall] {
            engine::GameObject* o = key.get();
            if (!tall) {
                if (o) sparkle_at(*o);
                level::sound("confetti");
                // n is at most 5 here, so n + 1 stays within seven keys.
                level::set_box_collider(level::slot(Newbutton, n + 1, *this, "Newbutton"), true);
            } else {
                level::sound("confetti");
                if (o) {
                    sparkle_at(*o);
                    world().tweens().scale(*o, kTallKeyScale, kTallKeyTime);
                    world().tweens().rotate(*o, 0, kTallKeyTime);
                }
            }
            // The filled slot stops taking part in triggers. checklast is asked after every key
            // and lets the stage end at count 14.
            level::set_box_collider(&object(), false);
            invoke("checklast", 0);
        })
        .run();
}

void brokenbuttons::checklast() {
    if (!level::gate(*this, "calculator:new keys in", level::count(*this, kKeysCount), kAllKeysInCount)) return;
    // All new keys are gathered under the first slot; without that slot they keep their parents,
    // and the stage still ends.
    engine::GameObject* keeper = level::slot(Emptybutton, 0, *this, "Emptybutton");
    for (const auto& b : Newbutton) {
        if (engine::GameObject* key = b.get(); key && keeper) level::reparent(*key, *keeper);
        StepChain(*this)
            .move(level::slot(Items, kKeyBox, *this, "Items"), kTrayGone, kMoveTime)
            .act([this] {
                if (auto* p = actvity.get()) p->play();
                // This stage's panel goes off before the next one comes on, and the hint that
                // follows is taken down by name four seconds later.
                level::set_active(level::stage_panel(*this, kStagePanel), false);
                level::set_active(level::stage_panel(*this, kNextStagePanel), true);
                level::hint(kStageDoneHint, true);
                invoke("IndicationOff", kStageDoneHintTime);
            })
            .run();
    }
}

void brokenbuttons::IndicationOff() { level::hint(kStageDoneHint, false); }

}  // namespace game
