/*
 * Drives an object's transform, sprite and alpha from the current state and sends its timed
 * messages. play undoes the previous state's channels, records the rest pose if none is held and
 * shows time 0; late_update then calls advance, which fires the events passed before it applies
 * the new pose. Handlers may call play or stop in the middle of advance, so it compares current_
 * with the state it began with before writing more.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {
// Static storage, so current_state can return a reference even when nothing plays.
const std::string kNoState;
}

const AnimState* Animator::find_state(std::string_view name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const std::string& Animator::current_state() const {
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[current_].name : kNoState;
}

void Animator::capture_rest() {
    const GameObject& o = object();
    rest_.position = o.local_position();
    rest_.rotation = o.local_rotation();
    rest_.scale = o.local_scale();
    if (const SpriteRenderer* sr = o.get_component<SpriteRenderer>()) {
        rest_.alpha = sr->color().a;
        rest_.sprite = sr->sprite();
    }
    has_rest_ = true;
}

void Animator::restore_rest(const AnimState& s) {
    if (!has_rest_) return;
    GameObject& o = object();
    if (!s.positions.empty()) o.set_local_position(rest_.position);
    if (!s.rotations.empty()) o.set_local_rotation(rest_.rotation);
    if (!s.scales.empty()) o.set_local_scale(rest_.scale);
    if (SpriteRenderer* sr = o.get_component<SpriteRenderer>()) {
        if (!s.alphas.empty()) {
            Color c = sr->color();
            c.a = rest_.alpha;
            sr->set_color(c);
        }
        if (!s.sprites.empty()) sr->set_sprite(rest_.sprite);
    }
}

bool Animator::play(std::string_view name) {
    int found = -1;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) {
            found = static_cast<int>(i);
            break;
        }
    if (found < 0) {
        Log::error("Animator on " + object().path() + " has no state \"" + std::string(name) + "\"");
        return false;
    }
    // The new state may not animate the same channels, and would otherwise leave them at the old
    // state's values.
    if (current_ >= 0 && current_ < static_cast<int>(states.size())) restore_rest(states[current_]);
    // Taken once and kept until on_disable, so relative offsets do not pile up as one state
    // follows another.
    if (!has_rest_) capture_rest();

    const AnimState& s = states[found];
    current_ = found;
    time_ = 0;
    finished_ = false;
    fresh_ = true;
    frames_.clear();
    if (!s.sprites.empty()) {
        if (!object().get_component<SpriteRenderer>())
            Log::error("Animator on " + object().path() + ": state \"" + s.name + "\" shows sprites but the object has no SpriteRenderer");
        for (auto& n : s.sprites) frames_.push_back(world().assets().get<Sprite>(n));  // a missing one is logged there
    }
    // Shows the first pose at once; events at time 0 wait for the next advance, through fresh_.
    apply(s, 0);
    return true;
}

// has_rest_ stays set, so a later play still measures relative tracks from the pose captured
// before.
void Animator::stop() {
    current_ = -1;
    time_ = 0;
    finished_ = false;
    frames_.clear();
}

void Animator::apply(const AnimState& s, float t) {
    GameObject& o = object();
    const bool rel = s.relative && has_rest_;
    if (!s.positions.empty()) {
        const Vec3 v = sample_track(s.position_times, s.positions, t, {});
        o.set_local_position(rel ? rest_.position + v : v);
    }
    if (!s.rotations.empty()) {
        const float v = sample_track(s.rotation_times, s.rotations, t, 0);
        o.set_local_rotation(rel ? rest_.rotation + v : v);
    }
    if (!s.scales.empty()) {
        const Vec3 v = sample_track(s.scale_times, s.scales, t, {1, 1, 1});
        o.set_local_scale(rel ? rest_.scale.mul(v) : v);
    }
    SpriteRenderer* sr = (s.alphas.empty() && s.sprites.empty()) ? nullptr : o.get_component<SpriteRenderer>();
    if (!sr) return;
    if (!s.alphas.empty()) {
        Color c = sr->color();
        const float v = sample_track(s.alpha_times, s.alphas, t, 1);
        c.a = rel ? rest_.alpha * v : v;
        sr->set_color(c);
    }
    if (!frames_.empty() && s.fps > 0) {
        const int n = static_cast<int>(frames_.size());
        int frame = static_cast<int>(std::floor(t * s.fps));
        // The double modulo keeps a looping frame in range for negative time: with 4 frames, -1
        // becomes 3. A non-looping state holds its first or last frame instead.
        frame = s.loop ? ((frame % n) + n) % n : std::min(std::max(frame, 0), n - 1);
        if (frames_[frame]) sr->set_sprite(frames_[frame]);
    }
}

// The range is open at from and closed at to, so an event on the boundary between two frames fires
// once; include_from closes it for the first step of a state or pass.
void Animator::fire_events(const AnimState& s, float from, float to, bool include_from) {
    const std::size_t n = std::min(s.event_times.size(), s.events.size());
    if (n == 0) return;
    // Collected first: a handler may play another state.
    std::vector<std::string> due;
    for (std::size_t i = 0; i < n; ++i) {
        const float te = s.event_times[i];
        if ((include_from ? te >= from : te > from) && te <= to) due.push_back(s.events[i]);
    }
    for (auto& op : due) object().send_message(op);
}

void Animator::advance(float dt) {
    if (current_ < 0 || current_ >= static_cast<int>(states.size()) || finished_) return;
    const int playing = current_;
    const AnimState& s = states[playing];
    const float len = s.length();
    const float step = dt * speed * s.speed;
    const bool include_from = fresh_;
    fresh_ = false;
    float t = time_ + step;

    if (s.loop) {
        // A pass of no length would never leave the wrapping loop below. Its events at 0 fire on
        // the first advance only.
        if (len <= 0) {
            fire_events(s, time_, time_, include_from);
            return;
        }
        // Events of every pass the step covers, then wrap.
        float from = time_;
        bool inclusive = include_from;
        // With len 1, time_ 0.9 and a step of 1.3, t is 2.2: events fire over (0.9, 1], then [0,
        // 1], then [0, 0.2], and time_ becomes 0.2.
        while (t >= len && current_ == playing) {
            fire_events(s, from, len, inclusive);
            t -= len;
            from = 0;
            inclusive = true;  // the next pass starts with its events at 0
        }
        if (current_ != playing) return;
        fire_events(s, from, t, inclusive);
        if (current_ != playing) return;
        time_ = t;
        apply(s, t);
        return;
    }

    if (t >= len) t = len;
    fire_events(s, time_, t, include_from);
    if (current_ != playing) return;  // an event switched states
    time_ = t;
    apply(s, t);
    if (t >= len) {
        // Set before play, which clears it again for the next state; if no state has that name, it
        // stays true and the last pose holds.
        finished_ = true;
        if (!s.next.empty()) play(s.next);
    }
}

void Animator::late_update() { advance(world().clock().delta_time()); }

void Animator::on_enable() {
    if (!default_state.empty()) play(default_state);
}

void Animator::on_disable() {
    if (reset_on_disable && current_ >= 0 && current_ < static_cast<int>(states.size())) restore_rest(states[current_]);
    // Makes the next play capture the pose afresh. Without a reset, a relative turn from 0 to 90
    // degrees therefore starts at 90 the next time and ends at 180.
    has_rest_ = false;
}

void Animator::reflect(Reflector& r) {
    r.field("states", states);
    r.field("defaultState", default_state);
    r.field("speed", speed);
    r.field("resetOnDisable", reset_on_disable);
}

}  // namespace engine
