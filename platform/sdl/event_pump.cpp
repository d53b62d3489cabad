/*
 * Drains SDL's event queue and sorts each event to the engine's input, the display or one of the
 * handlers. poll() feeds handle() one event at a time; positions go through the display's mapping
 * and then flip() before the engine sees them. Three things are remembered between events: which
 * slot each finger holds, whether the app is paused, and whether an Alt+Enter is still down. They
 * pair a later event with an earlier one, so a lift or a release is treated the way its press was.
 */
#include "platform/sdl/event_pump.h"

#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/input/input.h"
#include "platform/sdl/display.h"

namespace platform {

using engine::Key;
using engine::TouchPhase;

namespace {

// Gives nullopt for a key the engine is not told about. The system back key counts as Escape, and
// the keypad's Enter as the main one.
std::optional<Key> key_of(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    default: break;
    }
    // Relies on both enums keeping F1 to F12 consecutive: SDLK_F3 is 2 past SDLK_F1, so it becomes
    // Key::F1 + 2.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    return std::nullopt;
}

}  // namespace

EventPump::EventPump(Display& display, Handlers handlers) : display_(display), handlers_(std::move(handlers)) {
#ifdef __EMSCRIPTEN__
    // A page in a background tab or a locked phone: the browser's visibilitychange is the app's pause.
    emscripten_set_visibilitychange_callback(this, true, [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
        static_cast<EventPump*>(self)->set_paused(e->hidden != 0);
        return false;
    });
#endif
}

EventPump::~EventPump() {
#ifdef __EMSCRIPTEN__
    // The browser holds a raw pointer to this object, so the callback must be gone before the
    // object is.
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
#endif
}

// Turns a top-left origin into a bottom-left one: y = 0 at the top becomes kLogicalHeight.
engine::Vec2 EventPump::flip(engine::Vec2 p) const { return {p.x, static_cast<float>(Display::kLogicalHeight) - p.y}; }

// A finger keeps its slot from press to lift. An unknown finger gets -1, or with `allocate` the
// lowest free slot: if 0 and 1 are held and 0 lifts, the next finger down gets 0.
int EventPump::finger_slot(SDL_FingerID id, bool allocate) {
    if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    auto taken = [&](int s) {
        for (auto& [f, x] : fingers_)
            if (x == s) return true;
        return false;
    };
    int slot = 0;
    while (taken(slot)) ++slot;
    fingers_[id] = slot;
    return slot;
}

// Only a change reaches the handler, so the two background events in a row pause once. The flag is
// set first, so a handler that asks paused() gets the new state.
void EventPump::set_paused(bool p) {
    if (p == paused_) return;
    paused_ = p;
    if (handlers_.pause) handlers_.pause(p);
}

void EventPump::poll(engine::Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input);
}

void EventPump::handle(const SDL_Event& e, engine::Input& input) {
    // Set before any filtering, so events dropped below count as activity too.
    activity_ = true;
    switch (e.type) {
    case SDL_QUIT:
        if (handlers_.quit) handlers_.quit();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: set_paused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: set_paused(false); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: set_paused(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: set_paused(false); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (handlers_.focus_lost) handlers_.focus_lost();
            break;
        default: break;
        }
        // A second switch because shown, restored and maximized each need both steps: end the
        // pause above, then ask for a repaint here.
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            display_.note_resized();
            [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (handlers_.repaint) handlers_.repaint();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key is one press to the game, and a held Alt+Enter toggles fullscreen once.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode sym = e.key.keysym.sym;
        const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        if (down && sym == SDLK_F11) display_.toggle_fullscreen();
        // Alt may be let go before Enter, so the release is recognised by alt_enter_ and not by
        // the modifier.
        if (enter && (down ? (e.key.keysym.mod & KMOD_ALT) != 0 : alt_enter_)) {
            // Alt+Enter is the window's, as F11 is: the game sees neither its press nor its release.
            alt_enter_ = down;
            if (down) display_.toggle_fullscreen();
            break;
        }
        if (auto k = key_of(sym)) input.feed_key(*k, down);
        break;
    }
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; the finger cases below already handle those,
        // and they would count twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.feed_pointer_move(flip(display_.mouse_to_logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // The position goes first, so the button changes at this event's point even if no motion
        // came before it.
        input.feed_pointer_move(flip(display_.mouse_to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
        input.feed_pointer_button(e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // Finger coordinates are 0..1 of the window; the letterbox decides where that is in the design.
        const engine::Vec2 logical = display_.window_to_logical(e.tfinger.x * static_cast<float>(display_.window_width()),
                                                                e.tfinger.y * static_cast<float>(display_.window_height()));
        // Without a multi_touch handler several fingers are allowed.
        const bool single = handlers_.multi_touch && !handlers_.multi_touch();
        // Only a press can claim a slot. A finger refused here stays unknown, so its moves and its
        // lift are dropped as well, even if the first finger has lifted meanwhile.
        const bool may_add = e.type == SDL_FINGERDOWN && !(single && !fingers_.empty());
        const int slot = finger_slot(e.tfinger.fingerId, may_add);
        if (slot < 0) break;
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        input.feed_touch(slot, phase, flip(logical));
        // Freed only after the engine got the Ended phase under this slot.
        if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        break;
    }
    default: break;
    }
}

}  // namespace platform
