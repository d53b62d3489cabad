// The scene types of the watch level's own code.
#include "engine/core/type_registry.h"
#include "levels/watch/watchscene.h"

namespace game {

void register_watch_types(engine::TypeRegistry& r) {
    r.add<watchscene>("watchscene");
}

}  // namespace game
