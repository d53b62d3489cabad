#pragma once
// Pointer, touches and keys for one frame. The backend (or a script) feeds events between frames; during a
// frame the state is fixed. Once a frame the world calls dispatch(), which hands a pointer press to the UI
// or to the topmost object under the pointer, then drag and release to that same object; end_frame() ages
// the state for the next frame.
//
// Each frame sees at most one change of the primary button, of each key and of each finger's began/ended:
// a press and a release fed between the same two frames show in two frames, so nothing is lost and the
// went-down frame is always a held frame. Events that have to wait keep their order.
//
// Touches also drive the pointer (like the engine the game was designed for): the first finger down
// moves it and holds the primary button until it lifts. A backend that gets mouse events synthesised from
// touches must drop those, or switch the simulation off.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class World;

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int finger_id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  // logical screen pixels, origin bottom-left
    Vec2 delta;     // movement since the previous frame
};

// Escape is the back key.
enum class Key : std::uint8_t {
    Escape, Enter, Space, Backspace, Tab, Left, Right, Up, Down,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

std::string_view to_string(Key k);
std::optional<Key> key_from_name(std::string_view name);
std::string_view to_string(TouchPhase p);

// One event as it was fed, for whoever records the input of a session.
struct FedEvent {
    enum class Kind : std::uint8_t { PointerMove, PointerButton, Touch, Key };
    Kind kind = Kind::PointerMove;
    Vec2 position;  // pointer moves and touches
    bool down = false;  // buttons and keys
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Key key = Key::Escape;
};

class Input {
public:
    static constexpr int kMaxTouches = 10;

    // ---- this frame ----
    Vec2 pointer_position() const { return pointer_; }
    Vec2 pointer_delta() const { return pointer_delta_; }
    bool pointer_went_down() const { return went_down_; }
    bool pointer_held() const { return held_; }
    bool pointer_went_up() const { return went_up_; }

    int touch_count() const { return static_cast<int>(touches_.size()); }
    // By index 0 .. touch_count() - 1, in the order the fingers went down.
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* find_touch(int finger_id) const;

    bool key_down(Key k) const { return keys_[index(k)].went_down; }
    bool key_held(Key k) const { return keys_[index(k)].held; }
    bool key_up(Key k) const { return keys_[index(k)].went_up; }

    // Is the pointer, or touch number `index`, or any touch, over a UI element that takes pointer input?
    bool pointer_over_ui(World& world) const;
    bool touch_over_ui(World& world, int index) const;
    bool any_touch_over_ui(World& world) const;

    // The object that took the current press (nullptr when none, or the UI took it).
    GameObject* pressed_object() const { return pressed_.get(); }
    // The object a press at this screen point would go to, ignoring the UI.
    static GameObject* object_under(World& world, Vec2 screen);

    // ---- feeding, between frames ----
    void feed_pointer_move(Vec2 screen);
    void feed_pointer_button(bool down);
    void feed_touch(int finger_id, TouchPhase phase, Vec2 screen);
    void begin_touch(int finger_id, Vec2 screen) { feed_touch(finger_id, TouchPhase::Began, screen); }
    void move_touch(int finger_id, Vec2 screen) { feed_touch(finger_id, TouchPhase::Moved, screen); }
    void end_touch(int finger_id, Vec2 screen) { feed_touch(finger_id, TouchPhase::Ended, screen); }
    void feed_key(Key k, bool down);
    // Touches move the pointer and hold its button (on by default).
    void set_pointer_from_touches(bool on) { pointer_from_touches_ = on; }
    // Events fed but not yet visible (they show in later frames).
    std::size_t waiting_events() const { return waiting_.size(); }
    // Sees every event as it is fed, before it is applied. Empty to stop.
    void set_feed_listener(std::function<void(const FedEvent&)> listener) { listener_ = std::move(listener); }

    // ---- frame, called by the world ----
    // Pointer press/drag/release to the UI or to the topmost object with a collider under the pointer.
    void dispatch(World& world);
    // Clears this frame's went-down / went-up flags and ends lifted touches; then lets waiting events in.
    void end_frame();

private:
    struct PointerMove { Vec2 pos; };
    struct PointerButton { bool down; };
    struct TouchEvent { int finger; TouchPhase phase; Vec2 pos; };
    struct KeyEvent { Key key; bool down; };
    using Event = std::variant<PointerMove, PointerButton, TouchEvent, KeyEvent>;

    struct KeyState {
        bool held = false, went_down = false, went_up = false;
    };

    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    void feed(const Event& e);
    // Applies an event to this frame's state; false when it has to wait for a later frame.
    bool apply(const Event& e);
    bool apply_button(bool down);
    bool apply_touch(const TouchEvent& t);
    Touch* touch_by_finger(int finger);

    Vec2 pointer_;
    Vec2 pointer_delta_;
    bool held_ = false, went_down_ = false, went_up_ = false;
    std::vector<Touch> touches_;
    std::optional<int> pointer_finger_;  // the touch that drives the pointer
    bool pointer_from_touches_ = true;
    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    std::deque<Event> waiting_;
    std::function<void(const FedEvent&)> listener_;

    Ref<GameObject> pressed_;
};

}  // namespace engine
