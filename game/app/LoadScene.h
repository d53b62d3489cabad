#pragma once
// Scene loading by name from buttons, and the way into the button-driven loading screen.
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class World;
}

namespace game {

class LoadScene : public engine::Component {
public:
    static constexpr std::string_view kLoadingScreenScene = "0.LoadingScene";

    // The scene LoadRequireScene opens; lives for the run.
    static inline std::string _sceneName;

    // Scene-set name for the "LoadNewScene" button binding (bindings pass no strings).
    std::string sceneName;

    void reflect(engine::Reflector& r) override;

    // Loads the named scene; an empty name stays in the current scene.
    void LoadNewScene(std::string_view name);
    static void LoadRequireScene(engine::World& world);
    void LoadingScreenActivate(int ind);
};

}  // namespace game
