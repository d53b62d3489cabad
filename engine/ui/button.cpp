/*
 * Turns a button's state into a tint on an image, and its clicks into calls. State setters end in
 * refresh_look(), which picks the colour and records the image in tinted_, so the tint can be
 * taken back when the graphic changes or the button is disabled. click() and refuse() run separate
 * listener lists whose ids come from one counter.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void Button::set_interactable(bool i) {
    interactable_ = i;
    // Drops a press in progress, so enabling the button again does not bring back the pressed
    // colour.
    if (!i) pressed_ = false;
    refresh_look();
}

Image* Button::target_graphic() const {
    if (Image* g = target_graphic_.get()) return g;
    return object().get_component<Image>();
}

void Button::set_target_graphic(Image* image) {
    if (Image* old = tinted_.get()) old->set_tint({});
    tinted_.reset();
    target_graphic_ = image ? image->ref_as<Image>() : Ref<Image>();
    refresh_look();
}

Button::ListenerId Button::add_listener(std::function<void()> f) {
    const ListenerId id = next_listener_++;
    listeners_.emplace_back(id, std::move(f));
    return id;
}

// Searches the click listeners only; an id from add_refused_listener() matches none of them, as
// the two lists share a counter.
bool Button::remove_listener(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.first == id; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void Button::remove_all_listeners() { listeners_.clear(); }

void Button::add_binding(GameObject& target, std::string op) { bindings_.push_back({target.ref(), std::move(op), 0, false}); }

void Button::add_binding(GameObject& target, std::string op, int arg) {
    bindings_.push_back({target.ref(), std::move(op), arg, true});
}

Button::ListenerId Button::add_refused_listener(std::function<void()> f) {
    const ListenerId id = next_listener_++;
    refused_.emplace_back(id, std::move(f));
    return id;
}

void Button::refuse() {
    const auto listeners = refused_;
    for (const auto& [id, f] : listeners) f();
}

void Button::click() {
    // A handler may destroy this button or change its lists; work from copies.
    const auto bindings = bindings_;
    const auto listeners = listeners_;
    // Last use of the button itself: everything below must stay on locals.
    const std::string where = object().path();
    for (const ButtonBinding& b : bindings) {
        // Resolved per binding, just before use, because an earlier binding may have destroyed
        // this target.
        GameObject* target = b.target.get();
        if (!target) {
            Log::missing("Button " + where + ": click target for \"" + b.op + "\" is missing", LogLevel::Warning);
            continue;
        }
        // has_arg tells an argument of 0 from no argument at all.
        const bool handled = b.has_arg ? target->send_message(b.op, b.arg) : target->send_message(b.op);
        if (!handled) Log::warning("Button " + where + ": no component of " + target->path() + " has \"" + b.op + "\"");
    }
    for (const auto& [id, f] : listeners)
        if (f) f();
}

void Button::set_pressed(bool p) {
    pressed_ = p && interactable_;
    refresh_look();
}

void Button::on_disable() {
    pressed_ = false;
    if (Image* g = tinted_.get()) g->set_tint({});
    tinted_.reset();
}

void Button::refresh_look() {
    Image* g = target_graphic();
    if (Image* old = tinted_.get(); old && old != g) old->set_tint({});
    tinted_ = g ? g->ref_as<Image>() : Ref<Image>();
    // An inactive or disabled button records its image but leaves it unpainted; on_enable() calls
    // this again to apply the colour.
    if (!g || !object().active_in_hierarchy() || !enabled()) return;
    // Disabled wins over pressed, and pressed over normal.
    g->set_tint(!interactable_ ? disabled_color_ : pressed_ ? pressed_color_ : normal_color_);
}

void Button::reflect(Reflector& r) {
    r.field("interactable", interactable_);
    r.field("targetGraphic", target_graphic_);
    r.field("normalColor", normal_color_);
    r.field("pressedColor", pressed_color_);
    r.field("disabledColor", disabled_color_);
    r.field("onClick", bindings_);
}

}  // namespace engine
