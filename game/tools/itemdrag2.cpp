#include "game/tools/itemdrag2.h"
