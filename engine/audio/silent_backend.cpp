/*
 * Keeps a small record per voice and moves its time forward in update(), producing no sound. Only
 * play() creates a record; the other calls look one up and do nothing, or return 0 or false, for a
 * voice that never played.
 */
#include "engine/audio/silent_backend.h"

#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {

void SilentBackend::play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    // Overwrites the whole record, so playing a voice again restarts it at 0 and clears a pause.
    voices_[voice] = Voice{clip.length(), 0, volume, loop, true, false};
}

void SilentBackend::stop(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.playing = false;
        it->second.paused = false;
        it->second.time = 0;
    }
}

void SilentBackend::pause(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end() && it->second.playing) it->second.paused = true;
}

void SilentBackend::resume(VoiceId voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}

void SilentBackend::set_volume(VoiceId voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void SilentBackend::set_loop(VoiceId voice, bool loop) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.loop = loop;
}

bool SilentBackend::is_playing(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.playing && !it->second.paused;
}

float SilentBackend::time(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : it->second.time;
}

float SilentBackend::volume(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

void SilentBackend::update(float real_dt) {
    if (paused_all_ || real_dt <= 0) return;
    for (auto& [id, v] : voices_) {
        if (!v.playing || v.paused) continue;
        v.time += real_dt;
        if (v.time < v.length) continue;
        // With length 2, a voice at 1.9 stepped by 0.3 reaches 2.2 and wraps to 0.2; fmod also
        // covers a step longer than the clip. Length 0 is kept out because fmod by zero gives NaN.
        if (v.loop && v.length > 0) {
            v.time = std::fmod(v.time, v.length);
        } else if (!v.loop) {
            v.playing = false;
            v.time = 0;
        }
    }
}

}  // namespace engine
