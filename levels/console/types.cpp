// The scene types of the console level's own code.
#include "engine/core/type_registry.h"
#include "levels/console/GameCansole.h"

namespace game {

void register_console_types(engine::TypeRegistry& r) {
    r.add<GameCansole>("GameCansole");
}

}  // namespace game
