/*
 * Evaluates keyframe tracks and works out how long a state lasts. Both sample_track overloads go
 * through one template, so floats and vectors follow the same rules. The length is the latest end
 * among the tracks, the events and the sprite run.
 */
#include "engine/anim/anim_state.h"

#include <algorithm>

namespace engine {

namespace {

template <class V>
V sample(const std::vector<float>& times, const std::vector<V>& values, float t, V fallback) {
    // Only keys with both a time and a value count, so lists of unequal length are cut to the
    // shorter.
    const std::size_t n = std::min(times.size(), values.size());
    if (n == 0) return fallback;
    if (t <= times[0]) return values[0];
    for (std::size_t i = 1; i < n; ++i) {
        // Strictly less, so of two keys at the same time the later wins from that moment on, which
        // makes a jump. With times 0, 2 and values 10, 20, t = 0.5 gives f = 0.25 and 12.5.
        if (t < times[i]) {
            const float span = times[i] - times[i - 1];
            const float f = span > 0 ? (t - times[i - 1]) / span : 1.0f;
            return lerp(values[i - 1], values[i], f);
        }
    }
    return values[n - 1];
}

float last_time(const std::vector<float>& times, std::size_t values) {
    const std::size_t n = std::min(times.size(), values);
    return n ? times[n - 1] : 0.0f;
}

}  // namespace

float sample_track(const std::vector<float>& times, const std::vector<float>& values, float t, float fallback) {
    return sample(times, values, t, fallback);
}

Vec3 sample_track(const std::vector<float>& times, const std::vector<Vec3>& values, float t, Vec3 fallback) {
    return sample(times, values, t, fallback);
}

float AnimState::length() const {
    float len = std::max({last_time(position_times, positions.size()), last_time(rotation_times, rotations.size()),
                          last_time(scale_times, scales.size()), last_time(alpha_times, alphas.size()),
                          last_time(event_times, events.size())});
    // Six sprites at 12 fps last 0.5 s, which gives the last one its full time on screen.
    if (!sprites.empty() && fps > 0) len = std::max(len, static_cast<float>(sprites.size()) / fps);
    return len;
}

void AnimState::reflect(Reflector& r) {
    r.field("name", name);
    r.field("speed", speed);
    r.field("loop", loop);
    r.field("relative", relative);
    r.field("next", next);
    r.field("positionTimes", position_times);
    r.field("positions", positions);
    r.field("rotationTimes", rotation_times);
    r.field("rotations", rotations);
    r.field("scaleTimes", scale_times);
    r.field("scales", scales);
    r.field("alphaTimes", alpha_times);
    r.field("alphas", alphas);
    r.field("sprites", sprites);
    r.field("fps", fps);
    r.field("eventTimes", event_times);
    r.field("events", events);
}

}  // namespace engine
