#include "levels/headphones/Headphone.h"

#include <array>
#include <string_view>

#include "engine/core/world.h"
#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/rows.h"
#include "game/levels/steps.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr std::string_view kSkipIdentifier = "Headphone";
constexpr std::string_view kCompleteOp = "LevelcompleteActive";
constexpr std::string_view kParticlesOp = "particlePlay";
constexpr float kParticlesDelay = 0.7f;
constexpr float kCompleteDelay = 1.0f;

// Every drop lands with the same jump.
constexpr float kJumpPower = 1.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;
constexpr float kScaleTime = 1.0f;
constexpr float kToolTime = 1.0f;

constexpr Vec2 kToolIn{5.31f, -3.97f};
constexpr Vec2 kTrayAway{33.81f, -3.26f};
constexpr Vec2 kHolderAway{37.94f, -3.15f};

constexpr int kNone = -1;

// The worn parts, by the count their drop reaches. The big covers shrink into the tray, and the next part
// opens only when that 1 s shrink has ended, not when the 0.5 s jump lands.
struct OldPart {
    int count;
    std::string_view sound;
    int hint_off, hint_on;
    Vec2 lands;
    bool shrinks;
    int next;  // Parts slot made draggable once it is in
};
constexpr Vec3 kTrayScale{0.5f, 0.5f, 0.5f};
// The seventh part is the last out: nothing is opened after it, the tray leaves with it. (Opening its own
// collider again would let the player pull a discarded part back out of the leaving tray.)
constexpr std::array<OldPart, 7> kOldParts{{
    {1, "headphonefoamcover", 0, 1, {3.97f, -3.68f}, true, 5},
    {2, "headphonefoamcover", 1, 2, {5.31f, -3.77f}, true, 6},
    {3, "headphonespeakercover", 2, 3, {4.66f, -3.72f}, true, 0},
    {4, "itemplaceintray", 3, 4, {6.34f, -3.37f}, false, 1},
    {5, "itemplaceintray", 4, 5, {6.25f, -3.9f}, false, 2},
    {6, "itemplaceintray", 5, 6, {6.3f, -4.3f}, false, 3},
    {7, "itemplaceintray", 6, kNone, {6.63f, -4.02f}, false, kNone},
}};
constexpr int kLastOldCount = 7;

// The new parts, by the count their drop reaches: where each lands, and what opens once it is in.
struct NewPart {
    int count;
    int sorting_order;  // kNone keeps the part's order
    Vec2 lands;
    bool grows;  // back to full size once it is in
    int next_part, next_place;
};
constexpr Vec3 kFittedScale{1, 1, 1};
constexpr std::array<NewPart, 7> kNewParts{{
    {8, kNone, {-4.71f, 2.06f}, false, 4, 1},
    {9, kNone, {-4.22f, 3.05f}, false, 5, 2},
    {10, kNone, {-3.74f, 3.83f}, false, 6, 3},
    {11, kNone, {-4.82f, 3.82f}, false, 2, 4},
    {12, 33, {-4.17f, 2.75f}, true, 1, 5},
    {13, 34, {-9.13f, 2.78f}, true, 0, 6},
    {14, 35, {-4.23f, 2.69f}, true, kNone, kNone},
}};
constexpr int kLastNewCount = 14;

}  // namespace

void Headphone::reflect(engine::Reflector& r) {
    r.field("tools", tools);
    r.field("Parts", Parts);
    r.field("PartsLast", PartsLast);
    r.field("colliders", colliders);
    r.op("particlePlay", [this] { particlePlay(); });
    r.op("LevelcompleteActive", [this] { LevelcompleteActive(); });
}

void Headphone::start() {
    // Every copy starts the same move; they all end in the same place.
    StepChain(*this).move(level::slot(tools, 0, *this, "tools"), kToolIn, kToolTime).run();
    level::steps(world()).add(*this, "headphones", [this](level::StepList& out) {
        out.drops<Headphone>(drops(), level::count(*this));
    });
}

void Headphone::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void Headphone::on_disable() { level::unregister_skip(*this, kCompleteOp); }

std::span<const level::Drop<Headphone>> Headphone::drops() {
    static constexpr std::array<level::Drop<Headphone>, 2> kDrops{{
        {"cells", "tray", &Headphone::old_part_out, true, nullptr, {0, kLastOldCount - 1}},
        {"cellrepair", "tray", &Headphone::new_part_in, true, nullptr, {kLastOldCount, kLastNewCount - 1}},
    }};
    return kDrops;
}

void Headphone::on_trigger_enter(engine::Collider2D& other) {
    // By the count before the drop: the seven worn parts first, then the seven new ones. A new part that
    // reaches a place while worn parts are still on is refused and goes back to its holder.
    level::dispatch_drop(*this, drops(), other, level::count(*this));
}

void Headphone::particlePlay() {
    level::effect(7);
    level::sound("sharpblast");
}

void Headphone::old_part_out(engine::GameObject& part) {
    level::settle(&part);
    invoke(kParticlesOp, kParticlesDelay);
    const OldPart* row = level::row_for(kOldParts, level::advance(*this));
    if (!row) return;

    level::sound(row->sound);
    level::hint(row->hint_off, false);
    if (row->hint_on != kNone) level::hint(row->hint_on, true);

    StepChain chain(*this);
    chain.jump(&part, row->lands, kJumpPower, kJumps, kJumpTime);
    if (row->shrinks) chain.alongside().scale(&part, kTrayScale, kScaleTime);
    engine::GameObject* next = row->next != kNone ? level::slot(Parts, row->next, *this, "Parts") : nullptr;
    chain.act([this, p = part.ref(), next = level::keep(next)] {
        level::set_box_collider(next.get(), true);
        if (auto* o = p.get()) level::reparent(*o, object());
    });
    if (row->count == kLastOldCount) {
        engine::GameObject* place = level::slot(colliders, 0, *this, "colliders");
        chain.move(level::slot(tools, 0, *this, "tools"), kTrayAway, kToolTime)
            .move(level::slot(tools, 1, *this, "tools"), kToolIn, kToolTime)
            .act([place = level::keep(place)] { level::set_box_collider(place.get(), true); });
    }
    chain.run();
}

void Headphone::new_part_in(engine::GameObject& part) {
    level::settle(&part);
    level::sound("allfixingitembacksound");
    invoke(kParticlesOp, kParticlesDelay);
    const NewPart* row = level::row_for(kNewParts, level::advance(*this));
    if (!row) return;

    if (row->sorting_order != kNone) level::set_sorting_order(&part, row->sorting_order);
    engine::GameObject* next_part = row->next_part != kNone ? level::slot(PartsLast, row->next_part, *this, "PartsLast") : nullptr;
    engine::GameObject* next_place = row->next_place != kNone ? level::slot(colliders, row->next_place, *this, "colliders") : nullptr;
    const int order = row->sorting_order;

    StepChain chain(*this);
    chain.jump(&part, row->lands, kJumpPower, kJumps, kJumpTime)
        .act([this, p = part.ref(), order, last = row->count == kLastNewCount] {
            level::set_box_collider(&object(), false);
            if (auto* o = p.get()) level::reparent(*o, object());
            if (last) level::set_sorting_order(p.get(), order);
        });
    if (row->grows) chain.scale(&part, kFittedScale, kScaleTime).alongside();
    chain.act([next_part = level::keep(next_part), next_place = level::keep(next_place)] {
        level::set_box_collider(next_part.get(), true);
        level::set_box_collider(next_place.get(), true);
    });
    if (row->count == kLastNewCount) {
        chain.move(level::slot(tools, 1, *this, "tools"), kHolderAway, kToolTime).act([this] {
            level::effect(1);
            invoke(kCompleteOp, kCompleteDelay);
        });
    }
    chain.run();
}

void Headphone::LevelcompleteActive() { level::complete_level(*this); }

}  // namespace game
