#pragma once
// The tool the oven level adds at run time to an object that was only tappable: no water, a lower
// sorting order while held, and a release that needs the tool to be held before it does anything.
#include "game/tools/DragTool.h"

namespace game {

class itemdrag1 : public DragTool {
public:
    itemdrag1()
        : DragTool(Variant{.water = false, .drag_sorting_order = 20, .indicator_on_press = true,
                           .early_release_guard = true}) {}
};

}  // namespace game
