#pragma once
// What the explorer reads off a running game: a fingerprint of the state that decides what can happen next,
// whether the level's panel is up, and the moves a player could make now.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace platform {
class Harness;
}

namespace explore {

// Objects (active flags, transforms, parents), every component's enabled flag, what is held, the step
// counters, mask coverage, and how many delayed calls, routines and tweens are pending. Two runs with the
// same fingerprint at the same frame go on the same way.
std::uint64_t fingerprint(platform::Harness& h);

// The level-complete panel shows.
bool panel_up(platform::Harness& h);

// The sum of the level step counters: it grows as a level goes on.
long progress(platform::Harness& h);

struct Move {
    std::string command;  // a script line: drag A B, tap A, rub A S
    enum class Kind { Drag, Tap, Rub } kind = Kind::Drag;
};

// Every draggable part whose collider takes part, dropped on every other enabled collider of the level,
// and every tap target whose collider takes part; with `rubs`, every mask that can be painted now. Objects
// that no path names uniquely are left out.
std::vector<Move> legal_moves(platform::Harness& h, bool rubs);

// A player can only touch what is on the screen.
bool on_screen(platform::Harness& h, const engine::GameObject& o);

// A draggable part whose collider is off while it glides back to where it was picked up.
bool returning(const engine::GameObject& o);

// The skip offer (or another popup with a No) is up: the line that closes it, else empty.
std::string popup_answer(platform::Harness& h);
// The skip offer is up (its No may not show yet).
bool popup_open(platform::Harness& h);

}  // namespace explore
