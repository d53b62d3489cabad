// The scene types of the drone level's own code.
#include "engine/core/type_registry.h"
#include "levels/drone/dronecamerascene.h"

namespace game {

void register_drone_types(engine::TypeRegistry& r) {
    r.add<dronecamerascene>("dronecamerascene");
}

}  // namespace game
