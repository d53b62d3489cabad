#pragma once
// The usual draggable tool: screwdrivers, tweezers, cloths, new parts.
#include "game/tools/DragTool.h"

namespace game {

class Itemdrag : public DragTool {
public:
    Itemdrag() : DragTool(Variant{}) {}
    using DragTool::shower;  // when set, a water tool
};

}  // namespace game
