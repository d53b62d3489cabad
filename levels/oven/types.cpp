// The scene types of the oven level's own code.
#include "engine/core/type_registry.h"
#include "levels/oven/ovenscene.h"

namespace game {

void register_oven_types(engine::TypeRegistry& r) {
    r.add<ovenscene>("ovenscene");
}

}  // namespace game
