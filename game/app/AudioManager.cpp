/*
 * Builds one audio source per row of the sound table and plays rows by name through it. The first
 * manager to wake registers itself as the shared instance and survives scene loads, and later
 * copies remove themselves before making any source. Row 0 is handled apart from the rest:
 * BgController drives it by position, and KillAllSounds leaves it running.
 */
#include "game/app/AudioManager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"

namespace game {

void Sound::reflect(engine::Reflector& r) {
    r.field("name", name);
    r.field("clip", clip);
    r.field("volum", volum);
    r.field("loop", loop);
    r.field("playOnAwake", playOnAwake);
}

void AudioManager::reflect(engine::Reflector& r) {
    r.field("sounds", sounds);
    r.field("isSoundMute", isSoundMute);
    r.field("canVibrate", canVibrate);
    r.op("KillAllSounds", [this] { KillAllSounds(); });
    r.op("Vibrate", [this] { Vibrate(); });
}

void AudioManager::awake() {
    // A scene loaded again brings its own copy; the first one stays.
    if (instance && instance.get() != this) {
        world().destroy(object());
        return;
    }
    instance = ref_as<AudioManager>();
    world().keep_across_loads(object());

    for (Sound& s : sounds) {
        // A row without a clip still gets its source, so the row's reference is filled either way.
        if (!s.clip) engine::Log::error("AudioManager: sound " + s.name + " has no clip; it will stay silent");
        auto& src = object().add_component<engine::AudioSource>();
        src.set_clip(s.clip);
        src.set_volume(s.volum);
        src.set_loop(s.loop);
        src.play_on_awake = s.playOnAwake;
        // Play, Stop and BgController reach the source through this reference, so they do nothing
        // for a row until awake has run.
        s.source = src.ref_as<engine::AudioSource>();
        if (s.playOnAwake) src.play();
    }
}

Sound* AudioManager::find(std::string_view name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    engine::Log::error("Sound " + std::string(name) + " not found");
    return nullptr;
}

void AudioManager::Play(std::string_view name) {
    Sound* s = find(name);
    // The lookup comes before the mute test, so an unknown name is logged even while sound is off.
    if (!s || isSoundMute) return;
    if (auto* src = s->source.get()) src->play();
}

void AudioManager::Stop(std::string_view name) {
    if (Sound* s = find(name))
        if (auto* src = s->source.get()) src->stop();
}

void AudioManager::KillAllSounds() {
    // Starting at 1 skips the music; with an empty table or only the music row the loop does not
    // run.
    for (std::size_t i = 1; i < sounds.size(); ++i)
        if (auto* src = sounds[i].source.get()) src->stop();
}

void AudioManager::BgController(bool play) {
    if (sounds.empty()) {
        engine::Log::error("AudioManager: the sound table has no music row");
        return;
    }
    auto* src = sounds[0].source.get();
    if (!src) return;
    if (play)
        src->play();
    else
        src->stop();
}

void AudioManager::Vibrate() {
    if (canVibrate) world().device().vibrate();
}

}  // namespace game
