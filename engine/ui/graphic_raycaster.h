#pragma once
// Marks a canvas as taking pointer input. Canvases take it by default; a disabled raycaster on the canvas's
// object turns hit tests off for that canvas (it still draws).
#include "engine/core/component.h"

namespace engine {

class GraphicRaycaster : public Component {};

}  // namespace engine
