#include "engine/ui/graphic_raycaster.h"
