/*
 * Runs the fill animation of a loading bar and picks the picture that matches the network state.
 */
#include "game/app/LoadingBar.h"

#include "engine/device/device.h"

namespace game::loading_bar {

void fill_to(engine::World& world, engine::Image& bar, float to, float seconds, std::function<void()> done) {
    // Both callbacks test this reference, so neither touches an image that is gone.
    engine::Ref<engine::Image> target = bar.ref_as<engine::Image>();
    world.tweens()
        .to([target] { return target ? target->fill_amount() : 0.0f; },
            [target](float v) {
                if (target) target->set_fill_amount(v);
            },
            to, seconds, bar.life())
        .set_ease(engine::Ease::Linear)
        .on_complete(std::move(done));
}

void show_network_picture(engine::World& world, const engine::Ref<engine::GameObject>& unreachable,
                          const engine::Ref<engine::GameObject>& reachable) {
    // Only the chosen picture is switched on; the other is not switched off, so both should start
    // hidden in the scene.
    const engine::Ref<engine::GameObject>& shown = world.device().network_reachable() ? reachable : unreachable;
    if (auto* o = shown.get()) o->set_active(true);
}

}  // namespace game::loading_bar
