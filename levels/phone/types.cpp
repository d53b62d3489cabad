// The scene types of the phone level's own code.
#include "engine/core/type_registry.h"
#include "levels/phone/phonescene.h"

namespace game {

void register_phone_types(engine::TypeRegistry& r) {
    r.add<phonescene>("phonescene");
}

}  // namespace game
