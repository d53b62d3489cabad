#include "game/mask/OverrideTestForUI.h"

// Nothing of its own: every behaviour comes from QuorinMasking.
