#pragma once

namespace game {

// Makes every game component known by name to scene files. Call once at start-up, before any scene loads.
void register_game_types();

}  // namespace game
