#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "game/app/AudioManager.h"
#include "game/app/MainMenu.h"
#include "game/flow/counter.h"
#include "game/flow/indications.h"
#include "game/flow/particles.h"

namespace game {

void register_game_types() {
    auto& r = engine::TypeRegistry::get();
    r.add<AudioManager>("AudioManager");
    r.add<MainMenu>("MainMenu");
    r.add<counter>("counter");
    r.add<indications>("indications");
    r.add<particles>("particles");
}

}  // namespace game
