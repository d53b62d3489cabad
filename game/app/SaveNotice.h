#pragma once
// A short notice at the bottom of the screen while the player's progress cannot be saved (the store is out
// of reach, or another copy of the game holds it): shown for a few seconds when that starts, above every
// scene, and again if saving breaks later on. It lives on a kept object for the whole run.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

class SaveNotice : public engine::Component {
public:
    static constexpr double kShowSeconds = 4;
    static constexpr const char* kText = "Progress cannot be saved right now";

    // Creates the notice's kept object once; later calls return the same one.
    static SaveNotice& install(engine::World& world);

    void update() override;
    bool showing() const;

private:
    void show();

    engine::Ref<engine::GameObject> box_;
    bool shown_for_problem_ = false;  // one notice per stretch of time without saving
    double hide_at_ = 0;
};

}  // namespace game
