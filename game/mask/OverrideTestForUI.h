#pragma once
// A mask under another name, for scenes that test it over UI; it behaves exactly like QuorinMasking.
#include "game/mask/QuorinMasking.h"

namespace game {

class OverrideTestForUI : public QuorinMasking {};

}  // namespace game
