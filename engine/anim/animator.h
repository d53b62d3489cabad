#pragma once
// Plays named states (AnimState) on its own object: its local transform, its SpriteRenderer's sprite and
// alpha, and by-name events. It runs on game time after update, so it has the last word on the channels its
// current state animates. Enabling the animator (re)starts its default state; disabling it freezes it and,
// with reset_on_disable, puts the animated channels back where they were when it took over.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_state.h"
#include "engine/core/component.h"

namespace engine {

class Sprite;

class Animator : public Component {
public:
    std::vector<AnimState> states;
    std::string default_state;  // started on enable; "" starts nothing
    float speed = 1;            // multiplies every state's speed
    bool reset_on_disable = false;  // levels leave screws and screwdrivers where they turned to

    // Starts a state from its beginning (a playing state restarts). False, with an error line, if there
    // is no state of that name.
    bool play(std::string_view state);
    // Stops playing and leaves the pose as it is.
    void stop();

    const AnimState* find_state(std::string_view name) const;
    // "" when nothing plays.
    const std::string& current_state() const;
    bool is_playing(std::string_view state) const { return current_ >= 0 && current_state() == state; }
    float state_time() const { return time_; }  // seconds into the current state
    bool finished() const { return finished_; }  // a non-looping state reached its end

    // Advances by dt seconds of game time (the frame does this in late_update).
    void advance(float dt);

    void reflect(Reflector& r) override;
    void on_enable() override;
    void on_disable() override;
    void late_update() override;

private:
    struct Pose {
        Vec3 position, scale;
        float rotation = 0;
        float alpha = 1;
        std::shared_ptr<Sprite> sprite;
    };
    void capture_rest();
    void restore_rest(const AnimState& s);
    void apply(const AnimState& s, float t);
    void fire_events(const AnimState& s, float from, float to, bool include_from);

    int current_ = -1;
    float time_ = 0;
    bool finished_ = false;
    bool fresh_ = false;  // no frame has passed in this state yet: events at 0 still due
    bool has_rest_ = false;
    Pose rest_;
    std::vector<std::shared_ptr<Sprite>> frames_;  // the current state's sprites, loaded when it starts
};

}  // namespace engine
