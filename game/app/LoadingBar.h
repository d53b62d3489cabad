#pragma once
// The two-stage fill both loading bars run: 0 -> 0.5 over 3 s, then -> 1 over 3 s, both linear.
#include <functional>

#include "engine/core/world.h"
#include "engine/ui/image.h"

namespace game::loading_bar {

inline constexpr float kHalf = 0.5f;
inline constexpr float kStageSeconds = 3.0f;

// Tweens the bar's fill amount from its current value to `to` over `seconds`, linear, then calls `done`.
// The tween dies with the image.
void fill_to(engine::World& world, engine::Image& bar, float to, float seconds, std::function<void()> done);

// Shows `reachable` when the device has network, `unreachable` otherwise.
void show_network_picture(engine::World& world, const engine::Ref<engine::GameObject>& unreachable,
                          const engine::Ref<engine::GameObject>& reachable);

}  // namespace game::loading_bar
