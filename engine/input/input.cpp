/*
 * Turns fed pointer, touch and key events into the state one frame sees, and sends presses to the
 * UI or to scene objects. Each public feed method reports to the listener and then goes through
 * feed(), which applies the event at once or queues it when this frame already holds a conflicting
 * change. dispatch() reads the resulting button flags and remembers the pressed object, so drag
 * and release reach the object that took the press. end_frame() must follow dispatch(): it clears
 * the flags and replays the queue into the next frame.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <tuple>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/hierarchy_walk.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Indexed by the numeric value of Key, so the order must match the enum: "F1" sits at index 9, as
// Key::F1 does. A missing name would still compile and leave an empty entry at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Escape", "Enter", "Space", "Backspace", "Tab", "Left", "Right", "Up", "Down",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};

enum class PointerHook { Down, Drag, Up };

// Every component of the object hears it, disabled ones too (as in the engine the game was designed for);
// a snapshot keeps the walk safe from handlers that add or remove components.
void send(GameObject& o, PointerHook hook) {
    std::vector<Ref<Component>> comps;
    comps.reserve(o.components().size());
    for (auto& c : o.components()) comps.push_back(c->ref());
    for (auto& r : comps) {
        Component* c = r.get();
        // An earlier handler in this loop may have removed or destroyed this component, so it is
        // checked just before its call. Components that have not awoken yet are skipped.
        if (!c || c->destroyed() || !c->awoken()) continue;
        switch (hook) {
            case PointerHook::Down: c->on_pointer_down(); break;
            case PointerHook::Drag: c->on_pointer_drag(); break;
            case PointerHook::Up: c->on_pointer_up(); break;
        }
    }
}

}  // namespace

std::string_view to_string(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("?");
}

// The inverse of to_string(Key). The match is exact and case-sensitive, so "escape" yields
// nullopt.
std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view to_string(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
    }
    return "?";
}

// ---------------------------------------------------------------- queries

const Touch* Input::find_touch(int finger_id) const {
    for (auto& t : touches_)
        if (t.finger_id == finger_id) return &t;
    return nullptr;
}

Touch* Input::touch_by_finger(int finger) {
    for (auto& t : touches_)
        if (t.finger_id == finger) return &t;
    return nullptr;
}

bool Input::pointer_over_ui(World& world) const { return world.ui().over_ui(pointer_); }

bool Input::touch_over_ui(World& world, int index) const {
    if (index < 0 || index >= touch_count()) return false;
    return world.ui().over_ui(touches_[static_cast<std::size_t>(index)].position);
}

bool Input::any_touch_over_ui(World& world) const {
    return std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return world.ui().over_ui(t.position); });
}

// Tests the active objects for a collider containing the world point and keeps the highest rank.
// Tuples compare left to right: a sprite in layer 0 with order 5, visited third, gives {1,0,5,3}
// and beats {1,0,2,9}. The visit number differs for each object, so there are no ties. Without a
// main camera nothing can be hit.
GameObject* Input::object_under(World& world, Vec2 screen) {
    Camera* cam = Camera::main(world);
    if (!cam) return nullptr;
    const Vec2 p = cam->screen_to_world(screen, 0).xy();

    // Sprites above objects without one; then sorting layer, order, and later in the hierarchy on top.
    using Rank = std::tuple<int, int, int, int>;
    GameObject* best = nullptr;
    Rank best_rank{};
    int order = 0;
    walk_active_objects(world, [&](GameObject& o) {
        // Counts objects that are not hit too, so the number reflects the place in the walk.
        ++order;
        bool hit = false;
        for (auto& c : o.components()) {
            auto* col = dynamic_cast<Collider2D*>(c.get());
            if (col && col->takes_part() && col->contains(p)) {
                hit = true;
                break;
            }
        }
        if (!hit) return true;
        const SpriteRenderer* sr = o.get_component<SpriteRenderer>();
        const Rank rank = sr ? Rank{1, sr->sorting_layer_rank(), sr->sorting_order(), order} : Rank{0, 0, 0, order};
        if (!best || rank > best_rank) {
            best = &o;
            best_rank = rank;
        }
        return true;
    });
    return best;
}

// ---------------------------------------------------------------- feeding

void Input::feed_pointer_move(Vec2 screen) {
    if (listener_) listener_({FedEvent::Kind::PointerMove, screen});
    feed(PointerMove{screen});
}
void Input::feed_pointer_button(bool down) {
    if (listener_) listener_({FedEvent::Kind::PointerButton, {}, down});
    feed(PointerButton{down});
}
void Input::feed_touch(int finger_id, TouchPhase phase, Vec2 screen) {
    if (listener_) listener_({FedEvent::Kind::Touch, screen, false, finger_id, phase});
    feed(TouchEvent{finger_id, phase, screen});
}
void Input::feed_key(Key k, bool down) {
    // Key::Count is not a real key and would index past keys_. The check comes before the
    // listener, so a recorder doesn't see such events either.
    if (k >= Key::Count) return;
    if (listener_) listener_({FedEvent::Kind::Key, {}, down, 0, TouchPhase::Began, k});
    feed(KeyEvent{k, down});
}

void Input::feed(const Event& e) {
    // Once one event waits, the rest wait behind it so the order holds.
    if (!waiting_.empty() || !apply(e)) waiting_.push_back(e);
}

// Returns false when the change must wait. With down and up fed between two frames, down sets
// held_ and went_down_, and up is queued; end_frame() clears the flags and replays up, so the next
// frame shows went_up_. This also keeps the two flags from being set together.
bool Input::apply_button(bool down) {
    if (down == held_) return true;        // nothing changes
    if (went_down_ || went_up_) return false;  // this frame has its change already
    held_ = down;
    (down ? went_down_ : went_up_) = true;
    return true;
}

bool Input::apply_touch(const TouchEvent& e) {
    Touch* t = touch_by_finger(e.finger);
    TouchPhase phase = e.phase;
    if (phase == TouchPhase::Stationary) return true;
    // A move of a finger we never saw go down starts it; a second "began" of a finger that is down moves it.
    if (phase == TouchPhase::Moved && !t) phase = TouchPhase::Began;
    if (phase == TouchPhase::Began && t && t->phase != TouchPhase::Ended) phase = TouchPhase::Moved;
    // Uses the corrected phase, so a finger first seen through a move can take the pointer as
    // well. Once a finger drives the pointer, others don't until it lifts.
    const bool drives_pointer = pointer_from_touches_ && (pointer_finger_ ? *pointer_finger_ == e.finger : phase == TouchPhase::Began);

    switch (phase) {
        case TouchPhase::Began: {
            if (t) return false;  // lifted this frame: it comes down again next frame
            if (touch_count() >= kMaxTouches) return true;  // no slot: dropped
            // Must come before the push_back: an event that waits is applied again from the start,
            // and a touch already stored would turn its retry into a move.
            if (drives_pointer && !held_ && (went_down_ || went_up_)) return false;
            touches_.push_back(Touch{e.finger, TouchPhase::Began, e.pos, {}});
            // If the button is already held, for example by a mouse, the touch is listed but
            // leaves the pointer alone.
            if (drives_pointer && !held_) {
                pointer_finger_ = e.finger;
                // The delta is added before pointer_ is overwritten, because it needs the old
                // position. Several moves in one frame add up.
                pointer_delta_ = pointer_delta_ + (e.pos - pointer_);
                pointer_ = e.pos;
                apply_button(true);
            }
            return true;
        }
        case TouchPhase::Moved: {
            // t is not null here, since a move without a touch was turned into Began above.
            if (t->phase == TouchPhase::Ended) return true;  // moves after the lift mean nothing
            t->delta = t->delta + (e.pos - t->position);
            t->position = e.pos;
            // A touch that began this frame keeps Began even if it moves, so readers don't miss
            // its start; the position and delta still update.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            if (drives_pointer) {
                pointer_delta_ = pointer_delta_ + (e.pos - pointer_);
                pointer_ = e.pos;
            }
            return true;
        }
        case TouchPhase::Ended: {
            if (!t || t->phase == TouchPhase::Ended) return true;
            if (t->phase == TouchPhase::Began) return false;  // let the frame see it down first
            if (drives_pointer && (went_down_ || went_up_)) return false;
            t->delta = t->delta + (e.pos - t->position);
            t->position = e.pos;
            t->phase = TouchPhase::Ended;
            if (drives_pointer) {
                pointer_delta_ = pointer_delta_ + (e.pos - pointer_);
                pointer_ = e.pos;
                apply_button(false);
                // Frees the pointer for the next finger that goes down. Fingers already on the
                // screen don't take it over.
                pointer_finger_.reset();
            }
            return true;
        }
        case TouchPhase::Stationary: return true;
    }
    return true;
}

bool Input::apply(const Event& e) {
    if (auto* m = std::get_if<PointerMove>(&e)) {
        pointer_delta_ = pointer_delta_ + (m->pos - pointer_);
        pointer_ = m->pos;
        return true;
    }
    if (auto* b = std::get_if<PointerButton>(&e)) return apply_button(b->down);
    if (auto* t = std::get_if<TouchEvent>(&e)) return apply_touch(*t);
    const auto& k = std::get<KeyEvent>(e);
    KeyState& s = keys_[index(k.key)];
    if (k.down == s.held) return true;
    // The flags belong to one key, so different keys can change in the same frame, while a quick
    // tap of one key spreads over two.
    if (s.went_down || s.went_up) return false;
    s.held = k.down;
    (k.down ? s.went_down : s.went_up) = true;
    return true;
}

// ---------------------------------------------------------------- frame

void Input::dispatch(World& world) {
    if (went_down_) {
        // A press that never saw its release (focus lost) ends before the next one starts.
        if (GameObject* old = pressed_.get(); old && old->active_in_hierarchy()) send(*old, PointerHook::Up);
        pressed_.reset();

        // The UI sees every press first (a press beside it clears its selection); one on it goes no further.
        UiSystem& ui = world.ui();
        GameObject* element = ui.raycast(pointer_);
        ui.pointer_down(element, pointer_);
        // pressed_ stays empty here, so the drags and release of a press on the UI reach no scene
        // object.
        if (element) return;
        if (GameObject* o = object_under(world, pointer_)) {
            // Stored before the hook runs, so a handler that calls pressed_object() already gets
            // this object.
            pressed_ = o->ref();
            send(*o, PointerHook::Down);
        }
        return;
    }
    if (went_up_) {
        world.ui().pointer_up(pointer_);
        // The release goes to the object that was pressed, even if the pointer has since left it.
        // An inactive object is skipped but still forgotten.
        if (GameObject* o = pressed_.get(); o && o->active_in_hierarchy()) send(*o, PointerHook::Up);
        pressed_.reset();
        return;
    }
    if (held_)
        if (GameObject* o = pressed_.get(); o && o->active_in_hierarchy()) send(*o, PointerHook::Drag);
}

void Input::end_frame() {
    went_down_ = went_up_ = false;
    pointer_delta_ = {};
    // Lifted touches must go before the loop below, which would otherwise reset them to Stationary
    // and keep them down.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    for (auto& k : keys_) k.went_down = k.went_up = false;

    // The queue is moved out first because feed() appends to waiting_ whatever must wait again.
    // Calling feed() rather than the public methods keeps the listener from hearing an event
    // twice.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (const Event& e : waiting) feed(e);
}

}  // namespace engine
