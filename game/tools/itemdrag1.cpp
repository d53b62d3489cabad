#include "game/tools/itemdrag1.h"
