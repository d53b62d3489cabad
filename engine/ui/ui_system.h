#pragma once
// The UI's side of pointer input: hit tests over the canvases, button presses and clicks, and the selected
// object of the EventSystem. Input calls pointer_down with the raycast result of a press (nullptr when the
// press hit no UI, which clears the selection) and pointer_up on release.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/type_memo.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class World;

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}

    // Per frame: drops a press whose button went away, was disabled or stopped being interactable.
    void update(World& world);

    // The topmost raycast target under a screen point (logical pixels, bottom-left origin): an active Image
    // with raycast_target, or a Text with raycast_target, of an active canvas; canvases and elements are
    // tested front to back. nullptr when the point is over no UI.
    GameObject* raycast(Vec2 screen) const;
    bool over_ui(Vec2 screen) const { return raycast(screen) != nullptr; }

    // A press at `screen`; `hit` is raycast(screen). The button on hit (or its nearest ancestor with one)
    // takes the press if it is interactable and becomes the selected object.
    void pointer_down(GameObject* hit, Vec2 screen);
    // Release: the pressed button clicks if the point is still over it.
    void pointer_up(Vec2 screen);
    Button* pressed_button() const { return pressed_.get(); }

    // The EventSystem's selected object (nullptr without an EventSystem).
    GameObject* selected() const;
    void set_selected(GameObject* o);

    // Active canvases that draw on their own, back to front.
    void collect_canvases(std::vector<Canvas*>& out) const;
    // The active, enabled button that handles a press on this object: its own or its nearest ancestor's.
    static Button* button_for(GameObject* hit);

private:
    World& world_;
    Ref<Button> pressed_;
    Ref<Button> refused_;  // pressed while not interactable
    mutable std::vector<Canvas*> canvases_;
    mutable TypeMemo<Canvas> canvas_types_;
};

}  // namespace engine
