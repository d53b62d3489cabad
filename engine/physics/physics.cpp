#include "engine/physics/physics.h"

namespace engine {

void Physics::step(World&) {}

}  // namespace engine
