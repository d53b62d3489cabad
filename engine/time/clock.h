#pragma once
// The one clock of the game. Everything that waits or animates reads it; nothing reads the wall clock.

namespace engine {

class Clock {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;

    // Advances one frame by real_dt seconds of real time.
    void advance(double real_dt) {
        unscaled_delta_ = real_dt;
        delta_ = real_dt * time_scale_;
        real_time_ += unscaled_delta_;
        time_ += delta_;
        ++frame_count_;
    }

    float time_scale() const { return static_cast<float>(time_scale_); }
    void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }

    float delta_time() const { return static_cast<float>(delta_); }
    float unscaled_delta_time() const { return static_cast<float>(unscaled_delta_); }
    double time() const { return time_; }            // game time since start
    double real_time() const { return real_time_; }  // real time since start
    long frame_count() const { return frame_count_; }

private:
    double time_scale_ = 1.0;
    double delta_ = 0, unscaled_delta_ = 0;
    double time_ = 0, real_time_ = 0;
    long frame_count_ = 0;
};

}  // namespace engine
