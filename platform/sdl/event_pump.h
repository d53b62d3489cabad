#pragma once
// SDL events into the engine: mouse as the pointer, fingers as touches (small ids, lowest free first), keys,
// F11 and Alt+Enter for fullscreen, the quit request, and the app's pause: a window minimised or hidden (in a
// browser, a page hidden) or an app sent to the background pauses it; a mere focus change does not (the
// game shows an app-open ad on a pause, which a click into another window must not bring), it only saves.
// Screen points reach the engine in the design's logical pixels with the origin bottom-left.
#include <functional>
#include <map>
#include <utility>

#include <SDL.h>

#include "engine/core/math.h"

namespace engine {
class Input;
}

namespace platform {

class Display;

class EventPump {
public:
    struct Handlers {
        std::function<void(bool paused)> pause;
        std::function<void()> quit;
        // false: only the first finger down counts until it lifts (the device's multi-touch switch).
        std::function<bool()> multi_touch;
        // The window's picture was lost or resized: the next frame must be drawn whole.
        std::function<void()> repaint;
        // The window lost the keyboard focus (the preferences are saved; the game is not paused).
        std::function<void()> focus_lost;
    };

    EventPump(Display& display, Handlers handlers);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every waiting event.
    void poll(engine::Input& input);
    // One event (exposed for tests).
    void handle(const SDL_Event& e, engine::Input& input);

    // Paused: nothing of the game is on screen, so nothing needs drawing.
    bool paused() const { return paused_; }
    // Whether any event came in since the last call (a window that had none may sleep).
    bool take_activity() { return std::exchange(activity_, false); }

private:
    engine::Vec2 flip(engine::Vec2 logical_top_left) const;
    int finger_slot(SDL_FingerID id, bool allocate);
    void set_paused(bool p);

    Display& display_;
    Handlers handlers_;
    std::map<SDL_FingerID, int> fingers_;
    bool paused_ = false;
    bool activity_ = false;
    bool alt_enter_ = false;  // the Enter of an Alt+Enter is down: its release is not the game's either
};

}  // namespace platform
