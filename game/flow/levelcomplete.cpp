/*
 * Plays the end-of-level sequence. start() vibrates if that setting is on, tells the flow that the
 * level is done, plays a sound and calls reveal(0). reveal() then works down a table of seven
 * targets, scaling one for a second and calling itself with the next step when the tween ends, so
 * a full run takes about seven seconds.
 */
#include "game/flow/levelcomplete.h"

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/app/shell_sounds.h"
#include "game/app/MainMenu.h"
#include "game/flow/changescene.h"

namespace game {
namespace {

constexpr float kRevealSeconds = 1;

}  // namespace

void levelcomplete::reflect(engine::Reflector& r) {
    r.field("completetext", completetext);
    r.field("star1", star1);
    r.field("star2", star2);
    r.field("star3", star3);
    r.field("next", next);
    r.field("home", home);
}

void levelcomplete::start() {
    if (MainMenu::onVibration) world().device().vibrate();
    if (auto* flow = changescene::instance.get()) flow->LevelCompleteFun();
    shell::play_sound("complete");
    reveal(0);
}

void levelcomplete::reveal(int step) {
    struct Step {
        engine::Ref<engine::GameObject> levelcomplete::*target;  // nullptr: the flow's Selection button
        engine::Vec3 scale;
        bool fireworks;
    };
    static constexpr Step kSteps[] = {
        {&levelcomplete::completetext, {0.5f, 0.5f, 1}, false},
        {&levelcomplete::star1, {2, 2, 1}, true},
        {&levelcomplete::star2, {1, 1, 1}, false},
        {&levelcomplete::star3, {1, 1, 1}, false},
        {&levelcomplete::next, {0.75f, 0.75f, 1}, false},
        {&levelcomplete::home, {0.75f, 0.75f, 1}, false},
        {nullptr, {0.75f, 0.75f, 0.75f}, false},
    };
    // Ends the chain: after the last row, reveal(7) returns here, whether a finished tween or a
    // skipped target led to it.
    if (step >= static_cast<int>(std::size(kSteps))) return;
    const Step& s = kSteps[step];
    if (s.fireworks) shell::play_sound("firworkshooting");
    engine::GameObject* target = nullptr;
    if (s.target) {
        target = (this->*s.target).get();
    } else if (auto* flow = changescene::instance.get()) {
        target = flow->selection.get();
    }
    if (!target) {  // a missing object does not stall the rest of the reveal
        reveal(step + 1);
        return;
    }
    // The panel may be gone before the tween ends, so the callback holds a reference and lets the
    // chain stop if it no longer resolves.
    auto self = ref_as<levelcomplete>();
    world().tweens().scale(*target, s.scale, kRevealSeconds).on_complete([self, step] {
        if (auto* me = self.get()) me->reveal(step + 1);
    });
}

}  // namespace game
