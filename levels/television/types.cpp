// The scene types of the television level's own code.
#include "engine/core/type_registry.h"
#include "levels/television/tvscene.h"

namespace game {

void register_television_types(engine::TypeRegistry& r) {
    r.add<tvscene>("tvscene");
}

}  // namespace game
