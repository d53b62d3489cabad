/*
 * Moves transforms and plain floats from a start value to an end value over time. A TweenManager
 * method creates the tween and fills in its target and end value; update() then counts down the
 * delay, calls begin() once to read the start value, apply() with eased progress on later steps,
 * and finish() at the end. Each tween watches a weak life pointer, so it is dropped instead of
 * touching a destroyed target. Killing only marks a tween dead, and update() frees the dead ones
 * after its loop, which lets callbacks create and kill tweens.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace engine {
namespace {

// The end angle nearest to `from` that lands on `to` modulo 360.
float shortest_target(float from, float to) {
    // fmod leaves a difference between -360 and 360, and the two corrections bring it within half
    // a turn. From 350 to 10 the difference is -340, which becomes 20, so the result is 370 and
    // the turn passes through 360 instead of going back.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return from + d;
}

// Bit 1 drives x, 2 drives y and 4 drives z. Undriven axes take the value read from the object on
// this very step, so a scale_x and a scale_y tween can run on one object together.
Vec3 masked(Vec3 current, Vec3 value, std::uint8_t axes) {
    return {axes & 1 ? value.x : current.x, axes & 2 ? value.y : current.y, axes & 4 ? value.z : current.z};
}

}  // namespace

GameObject* Tween::target() const { return life_.expired() ? nullptr : object_; }

void Tween::kill(bool complete) {
    if (dead_) return;
    if (complete && !life_.expired()) {
        // A tween killed before its first update, or during its delay, has no start value yet, and
        // its rotation target is not yet adjusted to the shortest way.
        if (!started_) begin();
        finish();
        return;
    }
    dead_ = true;
}

void Tween::begin() {
    started_ = true;
    switch (kind_) {
        case TweenKind::MoveLocal:
        case TweenKind::JumpLocal: from_ = object_->local_position(); break;
        case TweenKind::MoveWorld: from_ = object_->position(); break;
        case TweenKind::Scale: from_ = object_->local_scale(); break;
        case TweenKind::RotateWorld:
            from_.z = object_->rotation();
            // Depends on the angle just read, so it has to wait until the tween starts; the end
            // may lie outside 0 to 360.
            to_.z = shortest_target(from_.z, to_.z);
            break;
        case TweenKind::RotateLocal:
            from_.z = object_->local_rotation();
            to_.z = shortest_target(from_.z, to_.z);
            break;
        case TweenKind::Float: from_.x = get_ ? get_() : 0; break;
    }
}

void Tween::apply(float p) {
    switch (kind_) {
        case TweenKind::MoveLocal:
            object_->set_local_position(masked(object_->local_position(), lerp(from_, to_, p), axes_));
            break;
        case TweenKind::MoveWorld:
            object_->set_position(masked(object_->position(), lerp(from_, to_, p), axes_));
            break;
        case TweenKind::Scale:
            object_->set_local_scale(masked(object_->local_scale(), lerp(from_, to_, p), axes_));
            break;
        case TweenKind::RotateWorld: object_->set_rotation(lerp(from_.z, to_.z, p)); break;
        case TweenKind::RotateLocal: object_->set_local_rotation(lerp(from_.z, to_.z, p)); break;
        case TweenKind::JumpLocal: {
            Vec3 pos = lerp(from_, to_, p);
            // Each jump is a parabola over its share of the (eased) progress, peaking at `power`.
            const float phase = p * static_cast<float>(jumps_);
            // f is the position within the current arc, and 4f(1-f) is 0 at both ends and 1 in the
            // middle. With two jumps, p = 0.25 gives phase 0.5 and the full height, p = 0.5
            // touches the straight path, and p = 0.75 peaks again.
            float f = phase - std::floor(phase);
            // InOutBack carries progress past 1, which would otherwise begin an extra arc.
            if (p >= 1.0f) f = 0;
            pos.y += jump_power_ * 4.0f * f * (1.0f - f);
            object_->set_local_position(pos);
            break;
        }
        case TweenKind::Float:
            if (set_) set_(lerp(from_.x, to_.x, p));
            break;
    }
}

void Tween::finish() {
    // Passes 1 directly, not through the easing curve, so the last step lands on the end value.
    apply(1.0f);
    // Marked dead before the callback, so a kill() on this tween from inside it returns at once.
    dead_ = true;
    if (on_complete_) {
        auto cb = std::move(on_complete_);
        cb();
    }
}

Tween& TweenManager::add(TweenKind kind, GameObject* o, float duration) {
    auto t = std::make_unique<Tween>();
    t->kind_ = kind;
    t->object_ = o;
    // Without an object the life pointer stays empty, which counts as expired; to() replaces it
    // with the caller's.
    if (o) t->life_ = o->ref().life();
    t->duration_ = std::max(0.0f, duration);
    tweens_.push_back(std::move(t));
    // The reference stays valid as the vector grows, because the tween is allocated separately,
    // but it ends when update() erases the dead tween.
    return *tweens_.back();
}

Tween& TweenManager::move_local(GameObject& o, Vec3 to, float d) {
    Tween& t = add(TweenKind::MoveLocal, &o, d);
    t.to_ = to;
    return t;
}
Tween& TweenManager::move(GameObject& o, Vec3 to, float d) {
    Tween& t = add(TweenKind::MoveWorld, &o, d);
    t.to_ = to;
    return t;
}
Tween& TweenManager::scale(GameObject& o, Vec3 to, float d) {
    Tween& t = add(TweenKind::Scale, &o, d);
    t.to_ = to;
    return t;
}
Tween& TweenManager::scale_x(GameObject& o, float to, float d) {
    // The zeros for y and z are never applied, since the mask leaves those axes alone.
    return scale(o, {to, 0, 0}, d).set_axes(true, false, false);
}
Tween& TweenManager::scale_y(GameObject& o, float to, float d) {
    return scale(o, {0, to, 0}, d).set_axes(false, true, false);
}
Tween& TweenManager::rotate(GameObject& o, float z, float d) {
    Tween& t = add(TweenKind::RotateWorld, &o, d);
    t.to_ = {0, 0, z};
    return t;
}
Tween& TweenManager::rotate_local(GameObject& o, float z, float d) {
    Tween& t = add(TweenKind::RotateLocal, &o, d);
    t.to_ = {0, 0, z};
    return t;
}
Tween& TweenManager::jump_local(GameObject& o, Vec3 to, float power, int jumps, float d) {
    Tween& t = add(TweenKind::JumpLocal, &o, d);
    t.to_ = to;
    t.jump_power_ = power;
    t.jumps_ = std::max(1, jumps);
    return t;
}
Tween& TweenManager::to(std::function<float()> get, std::function<void(float)> set, float to, float d,
                        std::weak_ptr<const bool> life) {
    Tween& t = add(TweenKind::Float, nullptr, d);
    t.get_ = std::move(get);
    t.set_ = std::move(set);
    t.to_ = {to, 0, 0};
    t.life_ = std::move(life);
    return t;
}

int TweenManager::kill(const GameObject& target, bool complete) {
    int n = 0;
    // Callbacks may add tweens: walk by index over the ones there now.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& t = *tweens_[i];
        // The life check keeps a new object at a reused address from matching the old one's
        // tweens. Tweens made by to() hold no object and are not matched here.
        if (!t.dead_ && t.object_ == &target && !t.life_.expired()) {
            t.kill(complete);
            ++n;
        }
    }
    return n;
}

void TweenManager::kill_all() {
    // No end values are applied and no callbacks run.
    for (auto& t : tweens_) t->dead_ = true;
}

void TweenManager::update(const Clock& clock) {
    const float dt = clock.delta_time(), rdt = clock.unscaled_delta_time();
    const std::size_t count = tweens_.size();  // tweens made by callbacks start next frame
    for (std::size_t i = 0; i < count; ++i) {
        Tween& t = *tweens_[i];
        if (t.dead_) continue;
        if (t.life_.expired()) {
            t.dead_ = true;
            continue;
        }
        float step = t.real_time_ ? rdt : dt;
        if (t.delay_ > 0) {
            t.delay_ -= step;
            if (t.delay_ > 0) continue;
            // Time left over from the delay goes to the tween. With a delay of 0.05 and steps of
            // 0.02, the third step leaves -0.01, so the tween starts with 0.01 elapsed.
            step = -t.delay_;
            t.delay_ = 0;
        }
        if (!t.started_) {
            t.begin();
            // Created this frame: the first update only starts it (a zero duration ends here).
            if (t.duration_ <= 0) {
                t.finish();
                continue;
            }
        }
        t.elapsed_ += step;
        // The small tolerance keeps rounding in the summed steps from costing an extra frame.
        if (t.elapsed_ + 1e-6f >= t.duration_) {
            t.finish();
        } else {
            t.apply(apply_ease(t.ease_, t.elapsed_ / t.duration_));
        }
    }
    std::erase_if(tweens_, [](const auto& t) { return t->dead_; });
}

std::size_t TweenManager::count() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead_; }));
}

}  // namespace engine
