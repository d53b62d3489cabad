// The scene types of the headphones level's own code.
#include "engine/core/type_registry.h"
#include "levels/headphones/Headphone.h"

namespace game {

void register_headphones_types(engine::TypeRegistry& r) {
    r.add<Headphone>("Headphone");
}

}  // namespace game
