/*
 * Ties each voice id to an SDL_mixer channel. play() fills a voice record and start_channel()
 * claims a channel for it, noting the id in channel_owner_. A finished sound leaves its old
 * channel number in the record, so the calls that touch a voice's channel first ask owns_channel()
 * whether it is still theirs. update() has to run regularly: it moves the voices' clocks on,
 * restarts looping voices that have fallen silent and cuts those that no longer loop.
 */
#include "platform/sdl/mixer_backend.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace platform {

using engine::VoiceId;

// Passing -1 only asks for the channel count. An owner of 0 marks a free channel, so 0 must not be
// used as a voice id.
MixerBackend::MixerBackend() { channel_owner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(-1)), 0); }

MixerBackend::~MixerBackend() {
    // Only while the device is still open: the mixer's channels are gone after Mix_CloseAudio.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) Mix_HaltChannel(-1);
}

bool MixerBackend::owns_channel(const Voice& v, VoiceId id) const {
    return v.channel >= 0 && static_cast<std::size_t>(v.channel) < channel_owner_.size() && channel_owner_[v.channel] == id;
}

void MixerBackend::apply_volume(const Voice& v) const {
    // Rounds to the nearest mixer step: volume 0.7 at master 0.5 gives 0.35 * 128 + 0.5 = 45.3, so
    // 45.
    if (v.channel >= 0) Mix_Volume(v.channel, static_cast<int>(std::clamp(v.volume * master_, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

int MixerBackend::start_channel(Voice& v, VoiceId id) {
    auto* chunk = static_cast<Mix_Chunk*>(v.chunk.get());
    int ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    if (ch < 0) {
        // Every channel busy: add some and try once more.
        const int n = Mix_AllocateChannels(-1);
        Mix_AllocateChannels(n + 16);
        channel_owner_.resize(static_cast<std::size_t>(n + 16), 0);
        ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    }
    // On failure this stores -1, which owns_channel() rejects; update() then tries again for a
    // looping voice, while a one-shot stays silent.
    v.channel = ch;
    if (ch < 0) return ch;
    if (static_cast<std::size_t>(ch) >= channel_owner_.size()) channel_owner_.resize(static_cast<std::size_t>(ch) + 1, 0);
    channel_owner_[ch] = id;
    // A channel keeps the volume of its previous sound, so it is set anew for each start.
    apply_volume(v);
    // A voice started during a global pause is held at its beginning until set_paused_all(false).
    if (paused_all_) Mix_Pause(ch);
    return ch;
}

void MixerBackend::play(VoiceId voice, const engine::AudioClip& clip, float volume, bool loop) {
    // An id that is already sounding gives up its channel first; otherwise the old sound would
    // play on with no record of it.
    stop(voice);
    Voice& v = voices_[voice];
    v = Voice{clip.backend_data, -1, clip.length(), 0, volume, loop, false};
    if (!v.chunk) {
        if (!warned_) engine::Log::warning("Clip \"" + clip.name() + "\" has no decoded sound; it plays silently");
        warned_ = true;
        return;
    }
    if (start_channel(v, voice) < 0) engine::Log::warning("No mixer channel for \"" + clip.name() + "\": " + Mix_GetError());
}

void MixerBackend::stop(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (owns_channel(it->second, voice)) {
        // Only a channel still owned is halted, as the number may by now belong to another voice's
        // sound.
        channel_owner_[it->second.channel] = 0;
        Mix_HaltChannel(it->second.channel);
    }
    // Erased after the halt, because the record's chunk reference keeps the samples alive while
    // the channel reads them.
    voices_.erase(it);
}

void MixerBackend::pause(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !is_playing(voice)) return;
    it->second.paused = true;
    if (owns_channel(it->second, voice)) Mix_Pause(it->second.channel);
}

void MixerBackend::resume(VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || !it->second.paused) return;
    it->second.paused = false;
    // During a global pause only the flag changes; the channel wakes when set_paused_all(false)
    // resumes them all.
    if (owns_channel(it->second, voice) && !paused_all_) Mix_Resume(it->second.channel);
}

void MixerBackend::set_volume(VoiceId voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    if (owns_channel(it->second, voice)) apply_volume(it->second);
}

void MixerBackend::set_loop(VoiceId voice, bool loop) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // The mixer cannot change a playing channel's loops; update() restarts a voice that has to go on and
    // cuts one that should have ended.
    it->second.loop = loop;
}

bool MixerBackend::is_playing(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.paused) return false;
    const Voice& v = it->second;
    if (!v.chunk) return v.loop || v.time < v.length;  // silent stand-in keeps time only
    // Mix_Playing also counts paused channels, so a global pause does not make a voice look
    // finished.
    return owns_channel(v, voice) && Mix_Playing(v.channel) != 0;
}

float MixerBackend::time(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : it->second.time;
}

void MixerBackend::set_master_volume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    for (auto& [id, v] : voices_)
        if (owns_channel(v, id)) apply_volume(v);
}

void MixerBackend::set_paused_all(bool paused) {
    if (paused == paused_all_) return;
    paused_all_ = paused;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    // This also wakes voices paused one by one, so the loop below pauses those again.
    Mix_Resume(-1);
    for (auto& [id, v] : voices_)
        if (v.paused && owns_channel(v, id)) Mix_Pause(v.channel);
}

void MixerBackend::update(float real_dt) {
    if (paused_all_ || real_dt <= 0) return;
    for (auto& [id, v] : voices_) {
        if (v.paused) continue;
        v.time += real_dt;
        // The length check keeps fmod from dividing by zero. A looping 2 s clip at 2.05 s wraps to
        // 0.05, while a one-shot gets 0.1 s of grace, as its clock and the mixer are not in exact
        // step.
        if (v.length > 0 && v.time >= v.length) {
            if (v.loop) {
                v.time = std::fmod(v.time, v.length);
            } else if (v.time >= v.length + 0.1f && owns_channel(v, id) && Mix_Playing(v.channel)) {
                Mix_HaltChannel(v.channel);  // it was looping and should not any more
            }
        }
        // Reached when looping was switched on after a single play began, or when no channel was
        // free earlier. The sound starts from the top, hence the clock at 0.
        if (v.loop && v.chunk && !(owns_channel(v, id) && Mix_Playing(v.channel))) {
            v.time = 0;
            start_channel(v, id);
        }
    }
}

}  // namespace platform
