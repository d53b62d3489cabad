#pragma once
// A clickable UI element. A press on it (or on a child without a button of its own) shows the pressed colour
// on the target graphic; releasing over the same button clicks it. A click first runs the scene's bindings
// (each sends its operation by name to the target object, with the integer argument when it has one), then
// the listeners added in code, in the order they were added.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"

namespace engine {

// One scene-file click binding: target->send_message(op[, arg]).
struct ButtonBinding {
    Ref<GameObject> target;
    std::string op;
    int arg = 0;
    bool has_arg = false;

    void reflect(Reflector& r) {
        r.field("target", target);
        r.field("op", op);
        r.field("arg", arg);
        r.field("hasArg", has_arg);
    }
};

class Button : public Component {
public:
    using ListenerId = std::uint64_t;

    bool interactable() const { return interactable_; }
    void set_interactable(bool i);
    // The image that shows the button's state; its own Image when none is set.
    Image* target_graphic() const;
    void set_target_graphic(Image* image);
    Color normal_color() const { return normal_color_; }
    void set_normal_color(Color c) { normal_color_ = c; refresh_look(); }
    Color pressed_color() const { return pressed_color_; }
    void set_pressed_color(Color c) { pressed_color_ = c; refresh_look(); }
    Color disabled_color() const { return disabled_color_; }
    void set_disabled_color(Color c) { disabled_color_ = c; refresh_look(); }

    ListenerId add_listener(std::function<void()> f);
    // False when no listener has this id (already removed).
    bool remove_listener(ListenerId id);
    void remove_all_listeners();
    std::size_t listener_count() const { return listeners_.size(); }

    std::vector<ButtonBinding>& bindings() { return bindings_; }
    void add_binding(GameObject& target, std::string op);
    void add_binding(GameObject& target, std::string op, int arg);

    // A press and release on the button while it is not interactable (a locked tile): whoever listens here
    // can say why. The scene's bindings are not run.
    ListenerId add_refused_listener(std::function<void()> f);
    void refuse();

    // What a completed press does. Listeners added or removed by a listener take effect from the next click.
    void click();

    bool pressed() const { return pressed_; }
    // Called by the UI system as a press starts and ends.
    void set_pressed(bool p);

    void on_enable() override { refresh_look(); }
    void on_disable() override;
    void reflect(Reflector& r) override;

private:
    void refresh_look();

    bool interactable_ = true;
    Ref<Image> target_graphic_;
    Ref<Image> tinted_;  // the image that carries our tint now
    Color normal_color_{1, 1, 1, 1};
    Color pressed_color_{0.78f, 0.78f, 0.78f, 1};
    Color disabled_color_{0.78f, 0.78f, 0.78f, 0.5f};
    bool pressed_ = false;
    std::vector<ButtonBinding> bindings_;
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
    std::vector<std::pair<ListenerId, std::function<void()>>> refused_;
    ListenerId next_listener_ = 1;
};

}  // namespace engine
