/*
 * Keeps the list of sources, hands out their voice ids and passes time, master volume and pause on
 * to the backend. The clock comes from the world of the source added last, so until a first source
 * is added update advances the backend by 0.
 */
#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/silent_backend.h"
#include "engine/core/world.h"

namespace engine {

Audio::Audio() : Audio(std::make_unique<SilentBackend>()) {}

// A null backend is replaced by the silent one, so backend_ can be dereferenced throughout.
Audio::Audio(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentBackend>()) {}

Audio::~Audio() = default;

void Audio::update() { advance(clock_ ? clock_->unscaled_delta_time() : 0.0f); }

void Audio::advance(float real_dt) {
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    backend_->update(real_dt);
}

void Audio::set_volume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    backend_->set_master_volume(volume_);
}

void Audio::set_paused(bool p) {
    paused_ = p;
    backend_->set_paused_all(p);
}

VoiceId Audio::add(AudioSource& source) {
    clock_ = &source.world().clock();
    const Ref<AudioSource> r = source.ref_as<AudioSource>();
    if (std::find(sources_.begin(), sources_.end(), r) == sources_.end()) sources_.push_back(r);
    // Ids start at 1, because AudioSource takes 0 to mean it has no voice yet.
    return next_voice_++;
}

void Audio::remove(AudioSource& source) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return !s || s.get() == &source; });
}

std::vector<AudioSource*> Audio::sources() const {
    std::vector<AudioSource*> out;
    for (auto& s : sources_)
        if (AudioSource* p = s.get()) out.push_back(p);
    return out;
}

}  // namespace engine
