#pragma once
// Tweens: timed interpolations of a transform or of any float, with an easing and a completion callback.
// The start value is taken on the tween's first update, so a value set right after creating it still counts.
// A tween whose target is destroyed dies without calling back.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/time/clock.h"
#include "engine/tween/ease.h"

namespace engine {

class GameObject;

enum class TweenKind : std::uint8_t {
    MoveLocal, MoveWorld, Scale, RotateWorld, RotateLocal, JumpLocal, Float
};

class Tween {
public:
    Tween& set_ease(Ease e) { ease_ = e; return *this; }
    Tween& on_complete(std::function<void()> f) { on_complete_ = std::move(f); return *this; }
    // Run on real time (ignores the time scale).
    Tween& set_real_time(bool real = true) { real_time_ = real; return *this; }
    Tween& set_delay(float seconds) { delay_ = seconds; return *this; }
    // Which axes of a vector tween are driven (the others keep their current value).
    Tween& set_axes(bool x, bool y, bool z) { axes_ = (x ? 1 : 0) | (y ? 2 : 0) | (z ? 4 : 0); return *this; }

    // Stops it; with complete, jumps to the end value and calls back first.
    void kill(bool complete = false);
    bool alive() const { return !dead_; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }
    GameObject* target() const;

private:
    friend class TweenManager;
    void begin();
    void apply(float eased);
    void finish();

    TweenKind kind_{};
    Ease ease_ = Ease::Default;
    bool real_time_ = false;
    bool started_ = false;
    bool dead_ = false;
    std::uint8_t axes_ = 7;
    float duration_ = 0, elapsed_ = 0, delay_ = 0;
    GameObject* object_ = nullptr;
    std::weak_ptr<const bool> life_;
    Vec3 from_{}, to_{};
    float jump_power_ = 0;
    int jumps_ = 1;
    std::function<float()> get_;
    std::function<void(float)> set_;
    std::function<void()> on_complete_;
};

class TweenManager {
public:
    Tween& move_local(GameObject& o, Vec3 to, float duration);
    Tween& move(GameObject& o, Vec3 to, float duration);  // world position
    Tween& scale(GameObject& o, Vec3 to, float duration);
    Tween& scale_x(GameObject& o, float to, float duration);
    Tween& scale_y(GameObject& o, float to, float duration);
    // World rotation about z, the shortest way round.
    Tween& rotate(GameObject& o, float z_degrees, float duration);
    Tween& rotate_local(GameObject& o, float z_degrees, float duration);
    // Jumps to a local position: `jumps` arcs reaching `power` above the straight path.
    Tween& jump_local(GameObject& o, Vec3 to, float power, int jumps, float duration);
    // Any float through a getter and a setter; dies with `life` (image fill, audio volume, camera size).
    Tween& to(std::function<float()> get, std::function<void(float)> set, float to, float duration,
              std::weak_ptr<const bool> life);

    // Kills every tween on this object; with complete, each jumps to its end and calls back.
    int kill(const GameObject& target, bool complete = false);
    void kill_all();

    void update(const Clock& clock);
    std::size_t count() const;

private:
    Tween& add(TweenKind kind, GameObject* o, float duration);
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine
