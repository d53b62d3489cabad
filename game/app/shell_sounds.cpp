/*
 * Looks the sound manager up afresh on every call and caches nothing, so a manager that appears
 * later is picked up by the next sound.
 */
#include "game/app/shell_sounds.h"

#include "engine/core/log.h"
#include "game/app/AudioManager.h"

namespace game::shell {

AudioManager* sound_manager() {
    AudioManager* am = AudioManager::instance.get();
    if (!am) engine::Log::missing("AudioManager: the sound manager is missing; no sound manager is loaded");
    return am;
}

void play_sound(std::string_view name) {
    if (AudioManager* am = sound_manager()) am->Play(name);
}

void kill_all_sounds() {
    if (AudioManager* am = sound_manager()) am->KillAllSounds();
}

}  // namespace game::shell
