/*
 * Loads scenes on request from button bindings. LoadingScreenActivate leaves an index for
 * LoadingScreen, which later turns it into _sceneName and comes back through LoadRequireScene.
 */
#include "game/app/LoadScene.h"

#include "engine/core/world.h"
#include "game/app/LoadingScreen.h"

namespace game {

void LoadScene::reflect(engine::Reflector& r) {
    r.field("sceneName", sceneName);
    r.op("LoadNewScene", [this] { LoadNewScene(sceneName); });
    r.op("LoadRequireScene", [this] { LoadRequireScene(world()); });
    r.op("LoadingScreenActivate", std::function<void(int)>([this](int ind) { LoadingScreenActivate(ind); }));
}

void LoadScene::LoadNewScene(std::string_view name) {
    if (name.empty()) return;
    world().load_scene(name);
}

void LoadScene::LoadRequireScene(engine::World& world) { world.load_scene(_sceneName); }

void LoadScene::LoadingScreenActivate(int ind) {
    // The index is static, so it outlives this scene and is there when the loading screen's button
    // reads it.
    LoadingScreen::_sceneIndex = ind;
    world().load_scene(kLoadingScreenScene);
}

}  // namespace game
