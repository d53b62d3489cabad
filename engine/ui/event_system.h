#pragma once
// The UI's event system, on the object named "EventSystem": it remembers the selected UI object. Pressing an
// interactable button selects it; pressing anything else (other UI or the world) clears the selection.
#include <string_view>

#include "engine/core/component.h"

namespace engine {

class EventSystem : public Component {
public:
    static constexpr std::string_view kObjectName = "EventSystem";

    GameObject* selected() const { return selected_.get(); }
    void set_selected(GameObject* o) { selected_ = o ? o->ref() : Ref<GameObject>(); }

    // The EventSystem component of the active object named "EventSystem", or nullptr.
    static EventSystem* current(World& world);

private:
    Ref<GameObject> selected_;
};

}  // namespace engine
