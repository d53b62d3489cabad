/*
 * Forwards playback calls to the audio backend under a voice id obtained from the Audio service.
 * Settings are kept in the component and pushed on only once a voice exists; play sends clip,
 * volume and loop together, so earlier changes still count. The id is taken in awake, or in play
 * if that comes first, and given up in on_destroy.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::ensure_registered() {
    // 0 means no voice, so repeated calls keep the first id.
    if (voice_ == 0) voice_ = world().audio().add(*this);
}

void AudioSource::set_volume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) world().audio().backend().set_volume(voice_, effective_volume());
}

void AudioSource::set_loop(bool l) {
    loop_ = l;
    if (voice_) world().audio().backend().set_loop(voice_, loop_);
}

void AudioSource::set_mute(bool m) {
    mute_ = m;
    if (voice_) world().audio().backend().set_volume(voice_, effective_volume());
}

void AudioSource::play() {
    if (!active_and_enabled()) {
        Log::warning("Can not play a disabled audio source: " + object().path());
        return;
    }
    if (!clip_) return;
    ensure_registered();
    world().audio().backend().play(voice_, *clip_, effective_volume(), loop_);
}

void AudioSource::stop() {
    if (voice_) world().audio().backend().stop(voice_);
}

void AudioSource::pause() {
    if (voice_) world().audio().backend().pause(voice_);
}

void AudioSource::unpause() {
    if (voice_) world().audio().backend().resume(voice_);
}

bool AudioSource::is_playing() const { return voice_ && world().audio().backend().is_playing(voice_); }

float AudioSource::time() const { return voice_ ? world().audio().backend().time(voice_) : 0.0f; }

void AudioSource::reflect(Reflector& r) {
    r.field("clip", clip_);
    r.field("volume", volume_);
    r.field("loop", loop_);
    r.field("mute", mute_);
    r.field("playOnAwake", play_on_awake);
}

void AudioSource::awake() { ensure_registered(); }

void AudioSource::on_enable() {
    if (play_on_awake && clip_) play();
}

// Stopped, not paused, so enabling again starts the clip from its beginning, and only with
// play_on_awake.
void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() {
    if (!voice_) return;
    // Needs the id, so it comes before voice_ is zeroed; after that, stop and pause do nothing.
    stop();
    world().audio().remove(*this);
    voice_ = 0;
}

}  // namespace engine
