#include "game/tools/Itemdrag.h"
