#pragma once
// One state of an Animator, as data: keyframed tracks of the local transform and the sprite's alpha, a
// sprite-frame track, and by-name events. Each track is a list of times (seconds, ascending) and a list of
// values of the same length; values between keys are interpolated linearly, and before the first or after
// the last key the nearest key holds. A track without keys leaves its channel alone.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

struct AnimState {
    std::string name;
    float speed = 1;        // playback rate of this state
    bool loop = true;
    // Track values are offsets from the pose the object had when the animator took it over (positions and
    // rotations add, scales multiply, alphas multiply), so one state serves objects placed anywhere.
    bool relative = false;
    std::string next;       // state to play when this one ends (non-looping only); "" stays on the last pose

    std::vector<float> position_times;
    std::vector<Vec3> positions;
    std::vector<float> rotation_times;
    std::vector<float> rotations;  // degrees about z; 0 -> 360 is one full turn
    std::vector<float> scale_times;
    std::vector<Vec3> scales;
    std::vector<float> alpha_times;
    std::vector<float> alphas;     // the sprite renderer's colour alpha

    std::vector<std::string> sprites;  // sprite asset names, shown one after the other
    float fps = 12;

    // Operations sent by name to the animator's object when the playback passes their time.
    std::vector<float> event_times;
    std::vector<std::string> events;

    // Seconds of one pass: the latest key, event or the end of the last sprite frame.
    float length() const;

    void reflect(Reflector& r);
};

// A track's value at time t (keys as described above); `fallback` when the track is empty.
float sample_track(const std::vector<float>& times, const std::vector<float>& values, float t, float fallback);
Vec3 sample_track(const std::vector<float>& times, const std::vector<Vec3>& values, float t, Vec3 fallback);

}  // namespace engine
