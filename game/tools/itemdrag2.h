#pragma once
// Broken parts and buttons headed for a tray: the indicator shows where the part sits, so it hides
// while the part is held and comes back on release.
#include "game/tools/DragTool.h"

namespace game {

class itemdrag2 : public DragTool {
public:
    itemdrag2()
        : DragTool(Variant{.water = true, .drag_sorting_order = 31, .indicator_on_press = false,
                           .early_release_guard = false}) {}
    using DragTool::shower;  // when set, a water tool
};

}  // namespace game
