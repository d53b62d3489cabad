#include "levels/laptop/leptopnuts.h"

#include <array>
#include <string_view>

#include "game/levels/StepChain.h"
#include "game/levels/levelkit.h"
#include "game/levels/steps.h"
#include "game/tools/Itemdrag.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

constexpr std::string_view kSkipIdentifier = "Laptop";
constexpr std::string_view kCompleteOp = "LevelcompleteActive";

// The screwdriver hops higher here than in the unscrewing steps.
constexpr float kJumpPower = 3.0f;
constexpr int kJumps = 1;
constexpr float kJumpTime = 0.5f;

// Counts 54 .. 57: where the screwdriver sets down on each new screw.
constexpr int kFirstCount = 54;
// The counts (before the drop) at which a target takes the screwdriver: only once the new parts are in.
constexpr level::Counts kWindow{kFirstCount - 1, kFirstCount + 2};
constexpr std::array<Vec2, 4> kScrewdriverOn{{{-3.6f, 3.46f}, {3.81f, 3.41f}, {-3.63f, -1.41f}, {3.821f, -1.395f}}};
// Upright on the top screws the screwdriver's handle would stand off the top of the screen: there it leans
// out sideways about its tip (0.07 above the bottom of its 3.4 tall art), which stays on the screw.
constexpr std::array<float, 4> kScrewdriverLean{{115, -115, 0, 0}};
constexpr Vec2 kScrewdriverTip{0, -1.63f};
constexpr float kLeanTime = 0.4f;  // done before the turning starts at the end of the hop
Vec2 leaning(Vec2 at, float lean) { return at + kScrewdriverTip - engine::rotate(kScrewdriverTip, lean); }
constexpr int kScrewdriverOrder = 45;
constexpr float kTightenTime = 3.0f;
constexpr float kTurnSoundDelay = 1.5f;
constexpr Vec2 kScrewdriverWaits{-5.69f, -0.37f};
constexpr Vec2 kScrewdriverOff{-35.79f, -0.84f};
constexpr float kCompleteDelay = 1.5f;

}  // namespace

void leptopnuts::reflect(engine::Reflector& r) {
    r.field("tools", tools);
    r.field("Nuts", Nuts);
    r.field("colliders", colliders);
    r.op("CheckNutsAnimation", [this] { CheckNutsAnimation(); });
    r.op("playsound", [this] { playsound(); });
    r.op(kCompleteOp, [this] { LevelcompleteActive(); });
}

void leptopnuts::on_enable() { level::register_skip(*this, kSkipIdentifier, kCompleteOp); }

void leptopnuts::on_disable() { level::unregister_skip(*this, kCompleteOp); }

std::span<const level::Drop<leptopnuts>> leptopnuts::drops() {
    static constexpr std::array<level::Drop<leptopnuts>, 1> kDrops{
        {{"tool1", "newbutton", &leptopnuts::screw_tightened, true, &level::consume_as<Itemdrag>, kWindow}}};
    return kDrops;
}

void leptopnuts::start() {
    level::steps(world()).add(*this, "laptop screws", [this](level::StepList& out) {
        out.drops<leptopnuts>(drops(), level::count(*this));
    });
}

void leptopnuts::on_trigger_enter(engine::Collider2D& other) {
    level::dispatch_drop(*this, drops(), other, level::count(*this));
}

void leptopnuts::screw_tightened(GameObject& screwdriver) {
    level::set_box_collider(&object(), false);
    const int k = level::advance(*this) - kFirstCount;
    if (k < 0 || k >= static_cast<int>(kScrewdriverOn.size())) return;
    level::set_sorting_order(&screwdriver, kScrewdriverOrder);
    const auto i = static_cast<std::size_t>(k);
    StepChain(*this)
        .rotate_local(&screwdriver, kScrewdriverLean[i], kLeanTime)
        .alongside()
        .jump(&screwdriver, leaning(kScrewdriverOn[i], kScrewdriverLean[i]), kJumpPower, kJumps, kJumpTime)
        .act([this, k, d = screwdriver.ref()] {
            level::sound("calculatorscrewopen");
            level::set_animator(d.get(), true);
            level::set_animator(level::slot(Nuts, k, *this, "Nuts"), true);
            invoke("CheckNutsAnimation", kTightenTime);
            invoke("playsound", kTurnSoundDelay);
        })
        .run();
}

void leptopnuts::CheckNutsAnimation() {
    level::stop_sound("calculatorscrewopen");
    level::effect(7);
    level::sound("sharpblast");
    const int k = level::count(*this) - kFirstCount;
    const int last = static_cast<int>(kScrewdriverOn.size()) - 1;
    if (k < 0 || k > last) return;

    GameObject* screwdriver = tools.get();
    level::set_animator(screwdriver, false);
    level::set_animator(level::slot(Nuts, k, *this, "Nuts"), false);
    if (k < last) {
        level::set_box_collider(level::slot(colliders, k + 1, *this, "colliders"), true);
        level::set_box_collider(level::slot(Nuts, k + 1, *this, "Nuts"), true);
    }
    StepChain chain(*this);
    chain.rotate_local(screwdriver, 0, kLeanTime)
        .alongside()
        .jump(screwdriver, k < last ? kScrewdriverWaits : kScrewdriverOff, kJumpPower, kJumps, kJumpTime)
        .act([d = level::keep(screwdriver)] { level::set_box_collider(d.get(), true); });
    if (k == last)
        chain.act([this] {
            level::effect(1);
            invoke("LevelcompleteActive", kCompleteDelay);
        });
    chain.run();
}

void leptopnuts::playsound() { level::sound("calculatorscrewopen"); }

void leptopnuts::LevelcompleteActive() { level::complete_level(*this); }

}  // namespace game
