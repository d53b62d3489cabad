// The scene types of the dslr level's own code.
#include "engine/core/type_registry.h"
#include "levels/dslr/Dslrcamera.h"
#include "levels/dslr/lensbroke.h"

namespace game {

void register_dslr_types(engine::TypeRegistry& r) {
    r.add<Dslrcamera>("Dslrcamera");
    r.add<lensbroke>("lensbroke");
}

}  // namespace game
