#pragma once
// The menu and loading screens reach the sound manager through these: the manager is expected to exist
// (the splash scene brings it and keeps it), and when it does not, the call is skipped with an error
// line instead of crashing the screen.
#include <string_view>

namespace game {

class AudioManager;

namespace shell {

AudioManager* sound_manager();
void play_sound(std::string_view name);
void kill_all_sounds();

}  // namespace shell
}  // namespace game
