// The scene types of the laptop level's own code.
#include "engine/core/type_registry.h"
#include "levels/laptop/leptopnuts.h"
#include "levels/laptop/leptopscene.h"

namespace game {

void register_laptop_types(engine::TypeRegistry& r) {
    r.add<leptopnuts>("leptopnuts");
    r.add<leptopscene>("leptopscene");
}

}  // namespace game
